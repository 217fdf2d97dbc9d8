#include "platform/zip_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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
        char tmpl[] = "/tmp/brisolo-zip-XXXXXX";
        root_ = ::mkdtemp(tmpl);
        target_ = root_ + "/data/Diatemp";
        fs::create_directories(target_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Archive(const std::string& name) const { return root_ + "/" + name; }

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
        EXPECT_EQ(reader.CheckZipFile(zip), ZipVerdict::Ok);
        EXPECT_TRUE(Tree(target_).empty()) << "the check wrote something";

        uint64_t lastDone = 0, lastTotal = 0;
        bool monotonic = true;
        ASSERT_EQ(reader.ExtractChecked(zip, target_,
                                        [&](uint64_t done, uint64_t total) {
                                            monotonic = monotonic && done >= lastDone;
                                            lastDone = done;
                                            lastTotal = total;
                                        }),
                  ZipVerdict::Ok);
        for (const Member& m : goodDeck_) EXPECT_EQ(ReadBytes(target_ + "/" + m.name), m.data);
        EXPECT_EQ(Tree(target_).size(), goodDeck_.size()) << "staging folder left behind";
        EXPECT_TRUE(monotonic);
        EXPECT_EQ(lastDone, 104000u);
        EXPECT_EQ(lastTotal, 104000u);
        fs::remove_all(target_);
        fs::create_directories(target_);
    }
}

struct Refusal {
    const char* fault;
    std::function<void(const std::string& zip, const std::vector<Member>& good)> make;
    uint64_t freeBytes;
    bool sound = false;  // a sound archive that only this folder cannot take
};

class RefusedArchives : public ZipArchiveTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedArchives, AreRefusedAndLeaveNothingBehind) {
    const std::string zip = Archive("fehler.dia");
    GetParam().make(zip, goodDeck_);
    const uint64_t freeBytes = GetParam().freeBytes;
    LibarchiveZip reader([freeBytes](const std::string&) { return freeBytes; });
    EXPECT_EQ(reader.CheckZipFile(zip) == ZipVerdict::Ok, GetParam().sound);
    EXPECT_NE(reader.ExtractChecked(zip, target_, {}), ZipVerdict::Ok);
    EXPECT_TRUE(Tree(target_).empty());
    // Nothing beside or above the extraction folder either.
    EXPECT_EQ(Tree(root_ + "/data"), std::vector<std::string>{"Diatemp"});
    EXPECT_FALSE(fs::exists("/abs.jpg") && fs::file_size("/abs.jpg") == 5);
}

constexpr uint64_t kPlenty = 1ull << 40;

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedArchives,
    ::testing::Values(
        Refusal{"TruncatedArchive",
                [](const std::string& zip, const std::vector<Member>& good) {
                    WriteZip(zip, good);
                    const std::string bytes = ReadBytes(zip);
                    WriteBytes(zip, bytes.substr(0, bytes.size() / 2));
                },
                kPlenty},
        Refusal{"DirectoryCutOffAtTheEnd",
                [](const std::string& zip, const std::vector<Member>& good) {
                    WriteZip(zip, good);
                    const std::string bytes = ReadBytes(zip);
                    WriteBytes(zip, bytes.substr(0, bytes.size() - 10));
                },
                kPlenty},
        Refusal{"WrongChecksum",
                [](const std::string& zip, const std::vector<Member>&) {
                    const std::string data = Noise(5000, 9);
                    WriteZip(zip,
                             {{"000001__Frage.jpg", Noise(3000, 8)}, {"000002__Frage.jpg", data}},
                             false);
                    std::string bytes = ReadBytes(zip);
                    const size_t at = bytes.find(data.substr(0, 64));
                    ASSERT_NE(at, std::string::npos);
                    bytes[at + 2500] = static_cast<char>(bytes[at + 2500] ^ 0x5A);
                    WriteBytes(zip, bytes);
                },
                kPlenty},
        Refusal{"MemberClimbsOutWithDotDot",
                [](const std::string& zip, const std::vector<Member>&) {
                    WriteZip(zip, {{"000001__Frage.jpg", "gut"}, {"../evil.jpg", "evil!"}});
                },
                kPlenty},
        Refusal{"MemberClimbsOutInsideAPath",
                [](const std::string& zip, const std::vector<Member>&) {
                    WriteZip(zip, {{"bilder/../../evil.jpg", "evil!"}});
                },
                kPlenty},
        Refusal{"AbsoluteMemberPath",
                [](const std::string& zip, const std::vector<Member>&) {
                    WriteZip(zip, {{"/abs.jpg", "evil!"}});
                },
                kPlenty},
        Refusal{"SymbolicLinkMember",
                [](const std::string& zip, const std::vector<Member>&) {
                    WriteZip(zip, {{"000001__Frage.jpg", "", AE_IFLNK, "/etc/passwd"}});
                },
                kPlenty},
        Refusal{"NotAZipAtAll",
                [](const std::string& zip, const std::vector<Member>&) {
                    WriteBytes(zip, Noise(4096, 5));
                },
                kPlenty},
        Refusal{"ExpandsLikeNoRealDeck",
                [](const std::string& zip, const std::vector<Member>&) {
                    WriteZip(zip, {{"000001__Frage.jpg", std::string(40u << 20, '\0')}});
                },
                kPlenty},
        Refusal{
            "LargerThanTheFreeSpace",
            [](const std::string& zip, const std::vector<Member>& good) { WriteZip(zip, good); },
            50000, true}),
    [](const auto& info) { return std::string(info.param.fault); });

TEST_F(ZipArchiveTest, MemberInASubfolderIsKeptThereAndTakesNoPart) {
    const std::string zip = Archive("ordner.dia");
    WriteZip(zip, {{"bilder/", "", AE_IFDIR},
                   {"bilder/000001__Frage.jpg", "q1"},
                   {"tief/er/000003__Frage.jpg", "q3"},
                   {"000002__Frage.jpg", "q2"}});
    // A folder left by emptying the extraction folder is merged into, not in the way.
    fs::create_directories(target_ + "/bilder");
    LibarchiveZip reader;
    ASSERT_EQ(reader.ExtractChecked(zip, target_, {}), ZipVerdict::Ok);
    EXPECT_EQ(ReadBytes(target_ + "/bilder/000001__Frage.jpg"), "q1");
    EXPECT_EQ(ReadBytes(target_ + "/tief/er/000003__Frage.jpg"), "q3");
    PosixFileSystem lister;
    EXPECT_EQ(ListPictures(lister, target_), std::vector<std::string>{"000002__Frage.jpg"});
}

TEST_F(ZipArchiveTest, EmptyArchiveIsUsableAndYieldsAnEmptyDeck) {
    const std::string zip = Archive("leer.dia");
    WriteZip(zip, {});
    LibarchiveZip reader;
    EXPECT_EQ(reader.CheckZipFile(zip), ZipVerdict::Ok);
    EXPECT_EQ(reader.ExtractChecked(zip, target_, {}), ZipVerdict::Ok);
    EXPECT_TRUE(Tree(target_).empty());
}

TEST_F(ZipArchiveTest, UpperCaseExtensionsAreListedInTheDeckOrder) {
    const std::string zip = Archive("gross.dia");
    WriteZip(zip, {{"000002__Frage.JPG", "b"},
                   {"000001_Antwort.Jpg", "a"},
                   {"000001__Frage.jpg", "q"},
                   {"000001__Frage.WAV", "s"},
                   {"000001_Antwort.MP3", "m"}});
    LibarchiveZip reader;
    ASSERT_EQ(reader.ExtractChecked(zip, target_, {}), ZipVerdict::Ok);
    PosixFileSystem lister;
    EXPECT_EQ(
        ListPictures(lister, target_),
        (std::vector<std::string>{"000001__Frage.jpg", "000001_Antwort.Jpg", "000002__Frage.JPG"}));
    EXPECT_EQ(ListSounds(lister, target_),
              (std::vector<std::string>{"000001__Frage.WAV", "000001_Antwort.MP3"}));
}

TEST_F(ZipArchiveTest, LinkLeftInTheFolderIsReplacedNotWrittenThrough) {
    // Should a link survive in the folder, the new file takes its place.
    const std::string outside = root_ + "/outside.jpg";
    WriteBytes(outside, "keep");
    ASSERT_EQ(::symlink(outside.c_str(), (target_ + "/000001__Frage.jpg").c_str()), 0);
    const std::string zip = Archive("ersetzt.dia");
    WriteZip(zip, {{"000001__Frage.jpg", "new"}});
    LibarchiveZip reader;
    ASSERT_EQ(reader.ExtractChecked(zip, target_, {}), ZipVerdict::Ok);
    EXPECT_EQ(ReadBytes(outside), "keep");
    EXPECT_EQ(ReadBytes(target_ + "/000001__Frage.jpg"), "new");
    EXPECT_FALSE(fs::is_symlink(target_ + "/000001__Frage.jpg"));
}

}  // namespace
}  // namespace brisolo
