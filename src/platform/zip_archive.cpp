#include "platform/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "deck/member_path.h"
#include "platform/logging.h"
#include "platform/opened_libraries.h"
#include "platform/platform_texts.h"
#include "platform/shared_library.h"
#include "platform/system_reason.h"

namespace brisolo {

namespace {

namespace fs = std::filesystem;

// libarchive (with the XML, ACL and compression libraries it brings) is loaded when the first
// deck is checked or opened, not at every start.
#define BRISOLO_ARCHIVE_CALLS(X)   \
    X(archive_entry_filetype)      \
    X(archive_entry_hardlink)      \
    X(archive_entry_pathname)      \
    X(archive_entry_pathname_utf8) \
    X(archive_entry_size)          \
    X(archive_entry_size_is_set)   \
    X(archive_entry_symlink)       \
    X(archive_read_data_block)     \
    X(archive_read_free)           \
    X(archive_read_new)            \
    X(archive_read_next_header)    \
    X(archive_read_open_fd)        \
    X(archive_read_support_format_zip_seekable)

// The calls, or null when the library is missing: every archive then fails to open.
BRISOLO_LIBRARY_CALLS(ArchiveCalls, Archive, kArchiveLibrary, BRISOLO_ARCHIVE_CALLS, lcDeck)

struct ArchiveFree {
    void operator()(archive* a) const { Archive()->archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// libarchive converts member names into the thread's character set, and in a C locale a
// UTF-8 name has no conversion at all: names are read while the thread's LC_CTYPE is UTF-8,
// so the verdict never depends on LANG.
class Utf8NamesScope {
  public:
    Utf8NamesScope() {
        static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        if (utf8) previous_ = ::uselocale(utf8);
    }
    ~Utf8NamesScope() {
        if (previous_) ::uselocale(previous_);
    }
    Utf8NamesScope(const Utf8NamesScope&) = delete;
    Utf8NamesScope& operator=(const Utf8NamesScope&) = delete;

  private:
    locale_t previous_ = nullptr;
};

// The archive as an open file, or -1. Only a regular file is a deck: a FIFO would hold the
// caller until some writer came, a device or a folder has no archive in it. The descriptor is
// opened without waiting and checked after opening, so a name swapped in between changes
// nothing.
class DeckFile {
  public:
    explicit DeckFile(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return;
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
            ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        size_ = static_cast<uint64_t>(st.st_size);
    }
    ~DeckFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    DeckFile(const DeckFile&) = delete;
    DeckFile& operator=(const DeckFile&) = delete;

    int fd() const { return fd_; }
    uint64_t size() const { return size_; }

  private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

ArchivePtr OpenZip(const DeckFile& file) {
    const ArchiveCalls* lib = Archive();
    if (!lib || file.fd() < 0 || ::lseek(file.fd(), 0, SEEK_SET) != 0) return nullptr;
    ArchivePtr a(lib->archive_read_new());
    if (!a) return a;
    lib->archive_read_support_format_zip_seekable(a.get());
    if (lib->archive_read_open_fd(a.get(), file.fd(), 256 * 1024) != ARCHIVE_OK) a.reset();
    return a;
}

// A member without a name (libarchive found none it could read) leaves the folder too.
std::optional<std::vector<std::string>> SafeParts(const char* name) {
    if (!name) return std::nullopt;
    return MemberPathParts(name);
}

const char* MemberName(archive_entry* e) {
    const char* utf8 = Archive()->archive_entry_pathname_utf8(e);
    return utf8 ? utf8 : Archive()->archive_entry_pathname(e);
}

// libarchive does not recognise an archive without members (only the end record),
// yet it is a proper ZIP file: an empty deck, not a broken one.
bool IsEmptyZip(const DeckFile& file) {
    const uint64_t size = file.size();
    if (file.fd() < 0 || size < 22 || size > 22 + 0xFFFF) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    const bool read =
        ::pread(file.fd(), bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    return read && bytes.compare(0, 4, "PK\x05\x06") == 0 && u16(8) == 0 && u16(10) == 0 &&
           u16(20) == size - 22;
}

struct Member {
    std::string name;  // as stored
    std::vector<std::string> parts;
    bool folder = false;
    bool sizeKnown = false;
    uint64_t size = 0;
};

struct Survey {
    ZipResult result;
    std::vector<Member> members;
    uint64_t declared = 0;
};

std::string Joined(const std::vector<std::string>& parts, size_t count) {
    std::string path;
    for (size_t i = 0; i < count; ++i) path += (i ? "/" : "") + parts[i];
    return path;
}

// Names the file system could not hold side by side: one path twice, or one path both as a
// file and as a folder (named or implied by a deeper member). A folder named twice is fine.
class NameBook {
  public:
    // False when the member's path clashes with one already booked.
    bool Book(const Member& m) {
        for (size_t depth = 1; depth < m.parts.size(); ++depth)
            if (!Put(Joined(m.parts, depth), true)) return false;
        return Put(Joined(m.parts, m.parts.size()), m.folder);
    }

  private:
    bool Put(const std::string& path, bool folder) {
        const auto [it, fresh] = kinds_.emplace(path, folder);
        return fresh || (folder && it->second);
    }
    std::map<std::string, bool> kinds_;  // path -> is a folder
};

ZipResult Refusal(ZipVerdict verdict, const std::string& name = {}) {
    ZipResult r;
    r.verdict = verdict;
    r.name = name;
    return r;
}

// The first reading: headers only, no member data. Everything that makes an archive
// unsafe, too large or impossible to lay out in a folder is found here, before a byte is
// written.
Survey SurveyArchive(const DeckFile& file, std::vector<DeckEntry>* listing) {
    Survey s;
    if (!Archive()) {
        s.result = Refusal(ZipVerdict::NoLibrary, kArchiveLibrary);
        return s;
    }
    ArchivePtr a = OpenZip(file);
    if (!a) {
        if (!IsEmptyZip(file)) s.result = Refusal(ZipVerdict::Unreadable);
        return s;
    }
    NameBook book;
    archive_entry* e = nullptr;
    for (;;) {
        const int r = Archive()->archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        // A warning here is about a name's character set; data faults show when reading.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            s.result = Refusal(ZipVerdict::Broken);
            return s;
        }
        const char* rawName = MemberName(e);
        const std::string name = rawName ? rawName : "";
        const auto type = Archive()->archive_entry_filetype(e);
        if (listing)
            listing->push_back({name, type == AE_IFREG   ? DeckEntry::Type::File
                                      : type == AE_IFDIR ? DeckEntry::Type::Folder
                                                         : DeckEntry::Type::Other});
        auto parts = SafeParts(rawName);
        if (!parts || Archive()->archive_entry_hardlink(e) || Archive()->archive_entry_symlink(e) ||
            (type != AE_IFREG && type != AE_IFDIR)) {
            s.result = Refusal(ZipVerdict::Unsafe, name);
            return s;
        }
        Member m;
        m.name = name;
        m.parts = std::move(*parts);
        m.folder = type == AE_IFDIR;
        const bool longPart = std::any_of(m.parts.begin(), m.parts.end(), [](const auto& p) {
            return p.size() > LibarchiveZip::kMaxNameBytes;
        });
        if (longPart || Joined(m.parts, m.parts.size()).size() > LibarchiveZip::kMaxPathBytes) {
            s.result = Refusal(ZipVerdict::NameTooLong, name);
            return s;
        }
        if (!book.Book(m)) {
            s.result = Refusal(ZipVerdict::NameClash, name);
            return s;
        }
        m.sizeKnown = Archive()->archive_entry_size_is_set(e) != 0;
        m.size = m.sizeKnown && Archive()->archive_entry_size(e) > 0
                     ? static_cast<uint64_t>(Archive()->archive_entry_size(e))
                     : 0;
        s.declared += m.size;
        s.members.push_back(std::move(m));
    }
    if (s.declared > LibarchiveZip::kRatioFloor &&
        s.declared / LibarchiveZip::kMaxExpansion > file.size())
        s.result = Refusal(ZipVerdict::TooLarge);
    return s;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Why a write under the staging folder failed, in the terms a message uses.
ZipResult WriteRefusal(int error, const Member& m, uint64_t needed, uint64_t freeBytes) {
    ZipResult r;
    r.name = m.name;
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            r.verdict = ZipVerdict::NoSpace;
            r.needed = needed;
            r.available = freeBytes;
            break;
        case ENAMETOOLONG:
            r.verdict = ZipVerdict::NameTooLong;
            break;
        case EEXIST:
        case EISDIR:
        case ENOTDIR:
            r.verdict = ZipVerdict::NameClash;
            break;
        default:
            r.verdict = ZipVerdict::WriteFailed;
            r.reason = ReasonText(error);
            break;
    }
    return r;
}

bool MakeFolders(const std::string& root, const std::vector<std::string>& parts, size_t count) {
    std::string path = root;
    for (size_t i = 0; i < count; ++i) {
        path += "/" + parts[i];
        if (::mkdir(path.c_str(), 0755) == 0) continue;
        if (errno != EEXIST) return false;
        // A folder named before, or implied by an earlier member, is simply there.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

// The one member a reading keeps in memory, all others left unread.
struct OneMember {
    size_t index;
    std::string* data;
};

// The second reading: every member's data through the inflater and its checksum. With a
// root folder the data also goes to files under it; without, it is only checked. With one
// member named, only that one is read, into memory.
ZipResult ReadMembers(const DeckFile& file, const Survey& survey, const std::string* root,
                      const ZipProgress& progress, uint64_t freeBytes,
                      const OneMember* one = nullptr) {
    if (survey.members.empty()) return {};
    ArchivePtr a = OpenZip(file);
    if (!a) return Refusal(ZipVerdict::Unreadable);
    archive_entry* e = nullptr;
    uint64_t done = 0;
    for (size_t index = 0;; ++index) {
        const int r = Archive()->archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        if ((r != ARCHIVE_OK && r != ARCHIVE_WARN) || index >= survey.members.size())
            return Refusal(ZipVerdict::Broken);
        const Member& m = survey.members[index];
        if (one && index != one->index) continue;

        int fd = -1;
        if (root) {
            const size_t folders = m.folder ? m.parts.size() : m.parts.size() - 1;
            if (!MakeFolders(*root, m.parts, folders))
                return WriteRefusal(errno, m, survey.declared, freeBytes);
            if (!m.folder) {
                std::string file = *root;
                for (const auto& p : m.parts) file += "/" + p;
                // The survey booked every name once, so a file already there is a clash only
                // the file system sees (one that ignores case, say).
                fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0644);
                if (fd < 0) return WriteRefusal(errno, m, survey.declared, freeBytes);
            }
        }
        uint64_t memberBytes = 0;
        std::optional<ZipResult> failure;
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int d = Archive()->archive_read_data_block(a.get(), &block, &size, &offset);
            if (d == ARCHIVE_EOF) break;
            // A bad checksum arrives as a warning: anything but clean data is a broken archive.
            if (d != ARCHIVE_OK) {
                failure = Refusal(ZipVerdict::Broken, m.name);
                break;
            }
            memberBytes += size;
            done += size;
            // Members that inflate to more than they declared are refused as they grow.
            if (m.sizeKnown && memberBytes > m.size) {
                failure = Refusal(ZipVerdict::TooLarge, m.name);
                break;
            }
            if (done > freeBytes) {
                failure = WriteRefusal(ENOSPC, m, std::max(done, survey.declared), freeBytes);
                break;
            }
            if (one) one->data->append(static_cast<const char*>(block), size);
            if (fd >= 0) {
                if (static_cast<uint64_t>(offset) != memberBytes - size &&
                    ::lseek(fd, offset, SEEK_SET) < 0) {
                    failure = WriteRefusal(errno, m, survey.declared, freeBytes);
                    break;
                }
                if (!WriteAll(fd, static_cast<const char*>(block), size)) {
                    failure = WriteRefusal(errno, m, survey.declared, freeBytes);
                    break;
                }
            }
            if (progress) progress(done, survey.declared);
        }
        if (fd >= 0 && ::close(fd) != 0 && !failure)
            failure = WriteRefusal(errno, m, survey.declared, freeBytes);
        if (failure) return *failure;
        if (one) break;
    }
    return {};
}

// True when the folder's file system has a fixed number of files and no more to give.
bool NoFilesLeft(const std::string& folder) {
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0 && info.f_files > 0 && info.f_favail == 0;
}

uint64_t AvailableBytes(const std::string& folder) {
    std::error_code ec;
    const auto info = fs::space(folder, ec);
    return ec ? 0 : static_cast<uint64_t>(info.available);
}

}  // namespace

LibarchiveZip::LibarchiveZip() : freeSpace_(&AvailableBytes) {}
LibarchiveZip::LibarchiveZip(FreeSpace freeSpace) : freeSpace_(std::move(freeSpace)) {}

ZipResult LibarchiveZip::Inspect(const std::string& archivePath, std::vector<DeckEntry>& entries) {
    entries.clear();
    const Utf8NamesScope utf8;
    const DeckFile file(archivePath);
    const Survey survey = SurveyArchive(file, &entries);
    const ZipResult result = survey.result.verdict != ZipVerdict::Ok
                                 ? survey.result
                                 : ReadMembers(file, survey, nullptr, {}, ~uint64_t{0});
    qCDebug(lcDeck) << "check" << archivePath.c_str() << "verdict"
                    << static_cast<int>(result.verdict);
    return result;
}

ZipResult LibarchiveZip::ReadMember(const std::string& archivePath, const MemberChoice& choose,
                                    uint64_t maxBytes, std::string& data) {
    data.clear();
    const Utf8NamesScope utf8;
    const DeckFile file(archivePath);
    std::vector<DeckEntry> entries;
    const Survey survey = SurveyArchive(file, &entries);
    if (survey.result.verdict != ZipVerdict::Ok) return survey.result;
    const std::string wanted = choose(entries);
    const auto m = std::find_if(survey.members.begin(), survey.members.end(),
                                [&](const Member& m) { return !m.folder && m.name == wanted; });
    if (wanted.empty() || m == survey.members.end()) return {};
    if (!m->sizeKnown || m->size > maxBytes) return Refusal(ZipVerdict::TooLarge, m->name);
    data.reserve(static_cast<size_t>(m->size));
    const OneMember one{static_cast<size_t>(m - survey.members.begin()), &data};
    const ZipResult result = ReadMembers(file, survey, nullptr, {}, ~uint64_t{0}, &one);
    if (result.verdict != ZipVerdict::Ok) data.clear();
    qCDebug(lcDeck) << "read" << wanted.c_str() << "of" << archivePath.c_str() << "verdict"
                    << static_cast<int>(result.verdict);
    return result;
}

ZipResult LibarchiveZip::CheckZipFile(const std::string& archivePath) {
    std::vector<DeckEntry> ignored;
    return Inspect(archivePath, ignored);
}

ZipResult LibarchiveZip::ExtractChecked(const std::string& archivePath,
                                        const std::string& targetFolder,
                                        const ZipProgress& progress) {
    const Utf8NamesScope utf8;
    const DeckFile file(archivePath);
    const Survey survey = SurveyArchive(file, nullptr);
    if (survey.result.verdict != ZipVerdict::Ok) {
        qCDebug(lcDeck) << "extract" << archivePath.c_str() << "refused, verdict"
                        << static_cast<int>(survey.result.verdict);
        return survey.result;
    }
    const uint64_t freeBytes = freeSpace_(targetFolder);
    if (survey.declared > freeBytes) {
        ZipResult r;
        r.verdict = ZipVerdict::NoSpace;
        r.needed = survey.declared;
        r.available = freeBytes;
        return r;
    }
    ZipResult result = ReadMembers(file, survey, &targetFolder, progress, freeBytes);
    if (result.verdict == ZipVerdict::NoSpace) result.noFilesLeft = NoFilesLeft(targetFolder);
    qCDebug(lcDeck) << "extract" << archivePath.c_str() << "into" << targetFolder.c_str()
                    << "verdict" << static_cast<int>(result.verdict);
    return result;
}

}  // namespace brisolo
