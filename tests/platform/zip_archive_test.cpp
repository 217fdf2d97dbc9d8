#include "platform/zip_archive.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "deck/folder_listing.h"
#include "platform/file_system.h"
#include "support/zip_fixtures.h"

namespace brisolo {
namespace {

namespace fs = std::filesystem;
using namespace zipfixtures;

// Picture-like bytes: no long runs, so they barely compress, as real JPEGs.
std::string Noise(size_t n, unsigned seed) {
    // A xorshift generator: the same seed gives the same bytes on every run, so files can be
    // compared with a fresh call. The added 1 gives seed 0 the state 1; from a state of zero the
    // shifts would yield nothing but zeros.
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return s;
}

class ZipArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a string literal.
        char tmpl[] = "/tmp/brisolo-zip-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        // Two levels below root_, so "../evil.jpg" would end up as data/evil.jpg, inside the tree
        // that is inspected and later removed.
        target_ = root_ + "/data/Diatemp";
        fs::create_directories(target_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Archive(const std::string& name) const { return root_ + "/" + name; }

    // The sizes add up to 104000 bytes (30000 + 20000 + 50000 + 4000), the figure that the
    // progress and free space tests expect. The first picture is larger than the 25000 byte limit
    // of the write error test. Change a size and those numbers must follow.
    const std::vector<Member> goodDeck_ = {
        {"000001__Frage.jpg", Noise(30000, 1)},
        {"000001_Antwort.jpg", Noise(20000, 2)},
        {"000001_Beidseitig.jpg", Noise(50000, 3)},
        {"000001__Frage.wav", std::string(4000, 'w')},
    };
    std::string root_, target_;
};

TEST_F(ZipArchiveTest, GoodDeckPassesTheCheckAndArrivesByteForByte) {
    for (bool deflate : {true, false}) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        const std::string zip = Archive(deflate ? "gut.dia" : "gut-stored.dia");
        WriteZip(zip, goodDeck_, deflate);
        LibarchiveZip reader;
        EXPECT_EQ(reader.CheckZipFile(zip).verdict, ZipVerdict::Ok);
        EXPECT_TRUE(Tree(target_).empty()) << "the check wrote something";

        // Progress counts unpacked bytes. It may repeat a value but not fall, and the last call
        // has to report the full 104000 of 104000, whether the members were deflated or stored.
        uint64_t lastDone = 0, lastTotal = 0;
        bool monotonic = true;
        ASSERT_EQ(reader
                      .ExtractChecked(zip, target_,
                                      [&](uint64_t done, uint64_t total) {
                                          monotonic = monotonic && done >= lastDone;
                                          lastDone = done;
                                          lastTotal = total;
                                      })
                      .verdict,
                  ZipVerdict::Ok);
        for (const Member& m : goodDeck_) EXPECT_EQ(ReadBytes(target_ + "/" + m.name), m.data);
        // Four members, four entries: anything else left in the target raises the count.
        EXPECT_EQ(Tree(target_).size(), goodDeck_.size()) << "staging folder left behind";
        EXPECT_TRUE(monotonic);
        EXPECT_EQ(lastDone, 104000u);
        EXPECT_EQ(lastTotal, 104000u);
        // The second round needs an empty target again, or its check for an untouched folder would
        // find the files of the first.
        fs::remove_all(target_);
        fs::create_directories(target_);
    }
}

// One row of the refusal table. make writes the archive to the given path and may start from the
// good deck; freeBytes is what the reader is told about the disk. fault also becomes the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct Refusal {
    const char* fault;
    std::function<void(const std::string& zip, const std::vector<Member>& good)> make;
    uint64_t freeBytes;
    ZipVerdict verdict;
    std::string name = {};  // the member the verdict names
};

class RefusedArchives : public ZipArchiveTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedArchives, AreRefusedForTheirOwnReasonAndWriteNothingOutside) {
    const std::string zip = Archive("fehler.dia");
    GetParam().make(zip, goodDeck_);
    const uint64_t freeBytes = GetParam().freeBytes;
    // The reader asks this function instead of the real disk, which makes the lack of space
    // repeatable on any machine.
    LibarchiveZip reader([freeBytes](const std::string&) { return freeBytes; });
    const ZipVerdict expected = GetParam().verdict;
    // The check alone does not know the disk it would go to.
    EXPECT_EQ(reader.CheckZipFile(zip).verdict,
              expected == ZipVerdict::NoSpace ? ZipVerdict::Ok : expected);
    // The empty progress function is deliberate: extraction has to work without a listener.
    const ZipResult result = reader.ExtractChecked(zip, target_, {});
    EXPECT_EQ(result.verdict, expected);
    EXPECT_EQ(result.name, GetParam().name);
    if (expected == ZipVerdict::NoSpace) {
        EXPECT_EQ(result.needed, 104000u);
        EXPECT_EQ(result.available, freeBytes);
    }
    // Nothing beside or above the folder it was given.
    EXPECT_EQ(Tree(root_ + "/data").at(0), "Diatemp");
    // The first 7 characters are the length of "Diatemp". A member that climbed out would be
    // listed as "evil.jpg" and fail here, while whatever lies inside the target passes.
    for (const auto& path : Tree(root_ + "/data"))
        EXPECT_EQ(path.compare(0, 7, "Diatemp"), 0) << path;
    // "evil!" has 5 bytes, so only a file of that size counts as ours; some other /abs.jpg on the
    // machine does not fail the test.
    EXPECT_FALSE(fs::exists("/abs.jpg") && fs::file_size("/abs.jpg") == 5);
}

constexpr uint64_t kPlenty = 1ull << 40;

// 120 folders deep: over a thousand bytes of path.
std::string DeepPath() {
    // Ten names of 8 characters with their slash, ninety of 9 and twenty of 10 give 1090, and
    // "x.jpg" makes 1095. No single name is long, so only the whole path can be the reason for
    // refusal.
    std::string path;
    for (int i = 0; i < 120; ++i) path += "ordner" + std::to_string(i) + "/";
    return path + "x.jpg";
}

// Where a row gives no member name, the result's name has to be empty too. Names are expected as
// the archive spells them, not in a tidied form.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedArchives,
    ::testing::Values(Refusal{"TruncatedArchive",
                              [](const std::string& zip, const std::vector<Member>& good) {
                                  // A zip keeps its directory at the end, so half a file has lost
                                  // it along with part of the data.
                                  WriteZip(zip, good);
                                  const std::string bytes = ReadBytes(zip);
                                  WriteBytes(zip, bytes.substr(0, bytes.size() / 2));
                              },
                              kPlenty, ZipVerdict::Unreadable},
                      Refusal{"DirectoryCutOffAtTheEnd",
                              [](const std::string& zip, const std::vector<Member>& good) {
                                  // The end record of a zip without a comment takes 22 bytes;
                                  // losing 10 cuts through it while the members stay whole.
                                  WriteZip(zip, good);
                                  const std::string bytes = ReadBytes(zip);
                                  WriteBytes(zip, bytes.substr(0, bytes.size() - 10));
                              },
                              kPlenty, ZipVerdict::Unreadable},
                      Refusal{"WrongChecksum",
                              [](const std::string& zip, const std::vector<Member>&) {
                                  // Stored without compression, so the member's raw bytes can be
                                  // found in the archive. The first 64 locate it, and byte 2500 of
                                  // its 5000 is changed. Directory and headers stay intact, which
                                  // leaves the checksum of the contents as the only thing wrong.
                                  // The member before it is good, so the verdict has to name the
                                  // second.
                                  const std::string data = Noise(5000, 9);
                                  WriteZip(zip,
                                           {{"000001__Frage.jpg", Noise(3000, 8)},
                                            {"000002__Frage.jpg", data}},
                                           false);
                                  std::string bytes = ReadBytes(zip);
                                  const size_t at = bytes.find(data.substr(0, 64));
                                  ASSERT_NE(at, std::string::npos);
                                  bytes[at + 2500] = static_cast<char>(bytes[at + 2500] ^ 0x5A);
                                  WriteBytes(zip, bytes);
                              },
                              kPlenty, ZipVerdict::Broken, "000002__Frage.jpg"},
                      Refusal{"MemberClimbsOutWithDotDot",
                              [](const std::string& zip, const std::vector<Member>&) {
                                  WriteZip(zip, {{"000001__Frage.jpg", "gut"},
                                                 {"../evil.jpg", "evil!"}});
                              },
                              kPlenty, ZipVerdict::Unsafe, "../evil.jpg"},
                      Refusal{"MemberClimbsOutInsideAPath",
                              [](const std::string& zip, const std::vector<Member>&) {
                                  // Starts harmlessly, goes one folder down and two up, and would
                                  // end at data/evil.jpg. Looking only at the start of the name
                                  // would miss it.
                                  WriteZip(zip, {{"bilder/../../evil.jpg", "evil!"}});
                              },
                              kPlenty, ZipVerdict::Unsafe, "bilder/../../evil.jpg"},
                      Refusal{"AbsoluteMemberPath",
                              [](const std::string& zip, const std::vector<Member>&) {
                                  WriteZip(zip, {{"/abs.jpg", "evil!"}});
                              },
                              kPlenty, ZipVerdict::Unsafe, "/abs.jpg"},
                      Refusal{
                          "SymbolicLinkMember",
                          [](const std::string& zip, const std::vector<Member>&) {
                              WriteZip(zip, {{"000001__Frage.jpg", "", AE_IFLNK, "/etc/passwd"}});
                          },
                          kPlenty, ZipVerdict::Unsafe, "000001__Frage.jpg"},
                      Refusal{"NotAZipAtAll",
                              [](const std::string& zip, const std::vector<Member>&) {
                                  WriteBytes(zip, Noise(4096, 5));
                              },
                              kPlenty, ZipVerdict::Unreadable},
                      Refusal{
                          "ExpandsLikeNoRealDeck",
                          [](const std::string& zip, const std::vector<Member>&) {
                              // 40u << 20 is 41943040 zero bytes in a single member. The free
                              // space given would hold that thousands of times over, so NoSpace
                              // cannot be the answer.
                              WriteZip(zip, {{"000001__Frage.jpg", std::string(40u << 20, '\0')}});
                          },
                          kPlenty, ZipVerdict::TooLarge},
                      Refusal{"LargerThanTheFreeSpace",
                              [](const std::string& zip, const std::vector<Member>& good) {
                                  // The archive itself is the good one: 104000 bytes are needed
                                  // and 50000 offered. The check alone therefore says Ok and only
                                  // extraction refuses.
                                  WriteZip(zip, good);
                              },
                              50000, ZipVerdict::NoSpace},
                      Refusal{
                          "FileAndFolderOfOneName",
                          [](const std::string& zip, const std::vector<Member>&) {
                              // "bilder" is a file first and would have to be a folder for the
                              // second member. The later of the two is named.
                              WriteZip(zip, {{"bilder", "q"}, {"bilder/000001__Frage.jpg", "q1"}});
                          },
                          kPlenty, ZipVerdict::NameClash, "bilder/000001__Frage.jpg"},
                      Refusal{"FolderAndThenFileOfOneName",
                              [](const std::string& zip, const std::vector<Member>&) {
                                  // The same clash the other way round: a/b exists only as part of
                                  // a path, with no entry of its own, when the file of that name
                                  // arrives.
                                  WriteZip(zip, {{"a/b/000001__Frage.jpg", "q1"}, {"a/b", "q"}});
                              },
                              kPlenty, ZipVerdict::NameClash, "a/b"},
                      Refusal{"OneNameTwice",
                              [](const std::string& zip, const std::vector<Member>&) {
                                  // The two spellings differ as text but mean the same file, so
                                  // comparing the raw names would let the second overwrite the
                                  // first.
                                  WriteZip(zip, {{"000001__Frage.jpg", "eins"},
                                                 {"./000001__Frage.jpg", "zwei"}});
                              },
                              kPlenty, ZipVerdict::NameClash, "./000001__Frage.jpg"},
                      Refusal{"NameLongerThanAFolderHolds",
                              [](const std::string& zip, const std::vector<Member>&) {
                                  // 256 letters and ".jpg" make 260 bytes, above the 255 that
                                  // common Linux file systems allow for one name.
                                  WriteZip(zip, {{std::string(256, 'n') + ".jpg", "q"}});
                              },
                              kPlenty, ZipVerdict::NameTooLong, std::string(256, 'n') + ".jpg"},
                      Refusal{"PathDeeperThanAnyDeck",
                              [](const std::string& zip, const std::vector<Member>&) {
                                  WriteZip(zip, {{DeepPath(), "q"}});
                              },
                              kPlenty, ZipVerdict::NameTooLong, DeepPath()}),
    [](const auto& info) { return std::string(info.param.fault); });

void LinkTo(const std::string& target, const std::string& link) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << std::strerror(errno);
}

// Whatever is not a regular file is no deck, and is refused before anything could wait on it:
// a FIFO without a writer would otherwise hold the reader for ever.
INSTANTIATE_TEST_SUITE_P(
    NotARegularFile, RefusedArchives,
    ::testing::Values(
        Refusal{"Fifo",
                [](const std::string& zip, const std::vector<Member>&) {
                    ASSERT_EQ(::mkfifo(zip.c_str(), 0600), 0) << std::strerror(errno);
                },
                kPlenty, ZipVerdict::Unreadable},
        Refusal{"LinkToAFifo",
                [](const std::string& zip, const std::vector<Member>&) {
                    ASSERT_EQ(::mkfifo((zip + ".fifo").c_str(), 0600), 0);
                    LinkTo(zip + ".fifo", zip);
                },
                kPlenty, ZipVerdict::Unreadable},
        Refusal{
            "Folder",
            [](const std::string& zip, const std::vector<Member>&) { fs::create_directory(zip); },
            kPlenty, ZipVerdict::Unreadable},
        Refusal{
            "DevNull",
            [](const std::string& zip, const std::vector<Member>&) { LinkTo("/dev/null", zip); },
            kPlenty, ZipVerdict::Unreadable},
        Refusal{
            "DevZero",
            [](const std::string& zip, const std::vector<Member>&) { LinkTo("/dev/zero", zip); },
            kPlenty, ZipVerdict::Unreadable},
        Refusal{"Socket",
                [](const std::string& zip, const std::vector<Member>&) {
                    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                    sockaddr_un address{};
                    address.sun_family = AF_UNIX;
                    std::strncpy(address.sun_path, zip.c_str(), sizeof address.sun_path - 1);
                    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                    ::close(s);
                },
                kPlenty, ZipVerdict::Unreadable},
        Refusal{
            "DanglingLink",
            [](const std::string& zip, const std::vector<Member>&) { LinkTo(zip + ".fehlt", zip); },
            kPlenty, ZipVerdict::Unreadable}),
    [](const auto& info) { return std::string(info.param.fault); });

// A deck reached through a link is still a deck: only what the name leads to must be a file.
TEST_F(ZipArchiveTest, ALinkToADeckLoadsTheDeck) {
    WriteZip(Archive("gut.dia"), goodDeck_);
    LinkTo(Archive("gut.dia"), Archive("verweis.dia"));
    LibarchiveZip reader;
    ASSERT_EQ(reader.ExtractChecked(Archive("verweis.dia"), target_, {}).verdict, ZipVerdict::Ok);
    EXPECT_EQ(ReadBytes(target_ + "/000001__Frage.jpg"), goodDeck_[0].data);
}

TEST_F(ZipArchiveTest, MemberInASubfolderIsKeptThereAndTakesNoPart) {
    const std::string zip = Archive("ordner.dia");
    // "bilder/" has an entry of its own, "tief/er/" has none, so extraction also has to create
    // parents that the archive never lists.
    WriteZip(zip, {{"bilder/", "", AE_IFDIR},
                   {"bilder/000001__Frage.jpg", "q1"},
                   {"tief/er/000003__Frage.jpg", "q3"},
                   {"000002__Frage.jpg", "q2"}});
    LibarchiveZip reader;
    ASSERT_EQ(reader.ExtractChecked(zip, target_, {}).verdict, ZipVerdict::Ok);
    EXPECT_EQ(ReadBytes(target_ + "/bilder/000001__Frage.jpg"), "q1");
    EXPECT_EQ(ReadBytes(target_ + "/tief/er/000003__Frage.jpg"), "q3");
    PosixFileSystem lister;
    // Only the picture at the top belongs to the deck; the two in subfolders are kept on disk but
    // not listed.
    EXPECT_EQ(ListPictures(lister, target_), std::vector<std::string>{"000002__Frage.jpg"});
}

TEST_F(ZipArchiveTest, EmptyArchiveIsUsableAndYieldsAnEmptyDeck) {
    const std::string zip = Archive("leer.dia");
    WriteZip(zip, {});
    LibarchiveZip reader;
    EXPECT_EQ(reader.CheckZipFile(zip).verdict, ZipVerdict::Ok);
    EXPECT_EQ(reader.ExtractChecked(zip, target_, {}).verdict, ZipVerdict::Ok);
    EXPECT_TRUE(Tree(target_).empty());
}

TEST_F(ZipArchiveTest, UpperCaseExtensionsAreListedInTheDeckOrder) {
    const std::string zip = Archive("gross.dia");
    // The members are out of order on purpose. Plain byte order would not do either: 'A' comes
    // before '_', which would put 000001_Antwort ahead of 000001__Frage, yet the question is
    // expected first.
    WriteZip(zip, {{"000002__Frage.JPG", "b"},
                   {"000001_Antwort.Jpg", "a"},
                   {"000001__Frage.jpg", "q"},
                   {"000001__Frage.WAV", "s"},
                   {"000001_Antwort.MP3", "m"}});
    LibarchiveZip reader;
    ASSERT_EQ(reader.ExtractChecked(zip, target_, {}).verdict, ZipVerdict::Ok);
    PosixFileSystem lister;
    EXPECT_EQ(
        ListPictures(lister, target_),
        (std::vector<std::string>{"000001__Frage.jpg", "000001_Antwort.Jpg", "000002__Frage.JPG"}));
    EXPECT_EQ(ListSounds(lister, target_),
              (std::vector<std::string>{"000001__Frage.WAV", "000001_Antwort.MP3"}));
}

// A write the system refuses for a reason of its own is told with that reason, in German
// whatever the locale. A file-size limit makes the system refuse (EFBIG) without a full disk.
TEST_F(ZipArchiveTest, WriteErrorCarriesTheSystemsReason) {
    const std::string zip = Archive("gross.dia");
    WriteZip(zip, goodDeck_);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 25000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    LibarchiveZip reader;
    const ZipResult result = reader.ExtractChecked(zip, target_, {});
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result.verdict, ZipVerdict::WriteFailed);
    EXPECT_EQ(result.reason, "eine Datei ist zu groß für das Dateisystem");
    EXPECT_EQ(result.name, "000001__Frage.jpg");
}

// A drive can run out of files before it runs out of bytes (a file system with a fixed number
// of inodes): the refusal says so instead of blaming the bytes. Each case extracts in a child
// with a mount namespace of its own, onto a small tmpfs.
TEST_F(ZipArchiveTest, FullDriveSaysWhetherFilesOrBytesRanOut) {
    struct Case {
        const char* name;
        const char* mountOptions;
        std::vector<Member> members;
        bool noFilesLeft;
    };
    std::vector<Member> manySmall;
    for (int i = 1; i <= 40; ++i)
        manySmall.push_back({"0000" + std::to_string(10 + i) + "__Frage.jpg", Noise(100, i)});
    const Case cases[] = {
        {"inodes run out", "size=8m,nr_inodes=16", manySmall, true},
        {"bytes run out", "size=1m", {{"000001__Frage.jpg", Noise(3u << 20, 4)}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zip = Archive("voll.dia");
        WriteZip(zip, c.members);
        const std::string disk = root_ + "/disk";
        fs::create_directories(disk);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("brisolo-test", disk.c_str(), "tmpfs", 0, c.mountOptions) != 0)
                ::_exit(77);
            const std::string target = disk + "/Diatemp";
            ::mkdir(target.c_str(), 0755);
            // The byte check before extracting would refuse the large deck without a write.
            LibarchiveZip reader([](const std::string&) { return kPlenty; });
            const ZipResult r = reader.ExtractChecked(zip, target, {});
            ::_exit(r.verdict != ZipVerdict::NoSpace ? 10 + static_cast<int>(r.verdict)
                    : r.noFilesLeft                  ? 1
                                                     : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a small tmpfs here";
        EXPECT_EQ(WEXITSTATUS(status), c.noFilesLeft ? 1 : 2);
    }
}

// libarchive turns member names into the thread's character set; the verdict and the names
// must not depend on it.
TEST_F(ZipArchiveTest, Utf8NamesReadTheSameUnderACAndAUtf8Locale) {
    const std::string zip = Archive("umlaut.dia");
    WriteZip(zip, {{"000001__Frage.jpg", "q1"}, {"000002__Fräge.jpg", "q2"}, {"Öl/ß.jpg", "x"}});
    // Copied into a string, because later setlocale calls may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // "C" comes a second time to show that nothing from the UTF-8 round lingers.
    for (const char* locale : {"C", "C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        LibarchiveZip reader;
        std::vector<DeckEntry> entries;
        EXPECT_EQ(reader.Inspect(zip, entries).verdict, ZipVerdict::Ok);
        ASSERT_EQ(entries.size(), 3u);
        // The entries come in archive order, so 1 and 2 are the names with umlauts, and they must
        // match byte for byte.
        EXPECT_EQ(entries[1].path, "000002__Fräge.jpg");
        EXPECT_EQ(entries[2].path, "Öl/ß.jpg");
        ASSERT_EQ(reader.ExtractChecked(zip, target_, {}).verdict, ZipVerdict::Ok);
        EXPECT_EQ(ReadBytes(target_ + "/000002__Fräge.jpg"), "q2");
        EXPECT_EQ(ReadBytes(target_ + "/Öl/ß.jpg"), "x");
        // Each round extracts into an empty folder, so the files read are from this locale and not
        // from the one before.
        fs::remove_all(target_);
        fs::create_directories(target_);
    }
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace brisolo
