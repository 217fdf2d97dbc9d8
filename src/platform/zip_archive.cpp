#include "platform/zip_archive.h"
#include "deck/member_path.h"
#include "platform/logging.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace brisolo {

namespace {

namespace fs = std::filesystem;

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

ArchivePtr OpenZip(const std::string& path) {
    ArchivePtr a(archive_read_new(), &archive_read_free);
    if (!a) return a;
    archive_read_support_format_zip_seekable(a.get());
    if (archive_read_open_filename(a.get(), path.c_str(), 256 * 1024) != ARCHIVE_OK) a.reset();
    return a;
}

// A member without a name (libarchive found none it could read) leaves the folder too.
std::optional<std::vector<std::string>> SafeParts(const char* name) {
    if (!name) return std::nullopt;
    return MemberPathParts(name);
}

const char* MemberName(archive_entry* e) {
    const char* utf8 = archive_entry_pathname_utf8(e);
    return utf8 ? utf8 : archive_entry_pathname(e);
}

// libarchive does not recognise an archive without members (only the end record),
// yet it is a proper ZIP file: an empty deck, not a broken one.
bool IsEmptyZip(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size < 22 || size > 22 + 0xFFFF) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    return read && bytes.compare(0, 4, "PK\x05\x06") == 0 && u16(8) == 0 && u16(10) == 0 &&
           u16(20) == size - 22;
}

struct Member {
    std::vector<std::string> parts;
    bool folder = false;
    bool sizeKnown = false;
    uint64_t size = 0;
};

struct Survey {
    ZipVerdict verdict = ZipVerdict::Ok;
    std::vector<Member> members;
    uint64_t declared = 0;
};

// The first reading: headers only, no member data. Everything that makes an archive
// unsafe or too large is found here, before a byte is written.
Survey SurveyArchive(const std::string& path, uint64_t freeBytes) {
    Survey s;
    ArchivePtr a = OpenZip(path);
    if (!a) {
        if (!IsEmptyZip(path)) s.verdict = ZipVerdict::Unreadable;
        return s;
    }
    archive_entry* e = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        // A warning here is about a name's character set; data faults show when reading.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            s.verdict = ZipVerdict::Broken;
            return s;
        }
        auto parts = SafeParts(MemberName(e));
        const auto type = archive_entry_filetype(e);
        if (!parts || archive_entry_hardlink(e) || archive_entry_symlink(e) ||
            (type != AE_IFREG && type != AE_IFDIR)) {
            s.verdict = ZipVerdict::Unsafe;
            return s;
        }
        Member m;
        m.parts = std::move(*parts);
        m.folder = type == AE_IFDIR;
        m.sizeKnown = archive_entry_size_is_set(e) != 0;
        m.size = m.sizeKnown && archive_entry_size(e) > 0
                     ? static_cast<uint64_t>(archive_entry_size(e))
                     : 0;
        s.declared += m.size;
        s.members.push_back(std::move(m));
    }
    std::error_code ec;
    const auto archiveSize = fs::file_size(path, ec);
    if (s.declared > freeBytes || (!ec && s.declared > LibarchiveZip::kRatioFloor &&
                                   s.declared / LibarchiveZip::kMaxExpansion > archiveSize)) {
        s.verdict = ZipVerdict::TooLarge;
    }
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

bool MakeFolders(const std::string& root, const std::vector<std::string>& parts, size_t count) {
    std::string path = root;
    for (size_t i = 0; i < count; ++i) {
        path += "/" + parts[i];
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// The second reading: every member's data through the inflater and its checksum. With a
// root folder the data also goes to files under it; without, it is only checked.
ZipVerdict ReadMembers(const std::string& path, const Survey& survey, const std::string* root,
                       const ZipProgress& progress, uint64_t freeBytes) {
    if (survey.members.empty()) return ZipVerdict::Ok;
    ArchivePtr a = OpenZip(path);
    if (!a) return ZipVerdict::Unreadable;
    archive_entry* e = nullptr;
    uint64_t done = 0;
    for (size_t index = 0;; ++index) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) break;
        if ((r != ARCHIVE_OK && r != ARCHIVE_WARN) || index >= survey.members.size())
            return ZipVerdict::Broken;
        const Member& m = survey.members[index];

        int fd = -1;
        if (root) {
            const size_t folders = m.folder ? m.parts.size() : m.parts.size() - 1;
            if (!MakeFolders(*root, m.parts, folders)) return ZipVerdict::WriteFailed;
            if (!m.folder) {
                std::string file = *root;
                for (const auto& p : m.parts) file += "/" + p;
                fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                            0644);
                if (fd < 0) return ZipVerdict::WriteFailed;
            }
        }
        uint64_t memberBytes = 0;
        ZipVerdict verdict = ZipVerdict::Ok;
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int d = archive_read_data_block(a.get(), &block, &size, &offset);
            if (d == ARCHIVE_EOF) break;
            // A bad checksum arrives as a warning: anything but clean data is a broken archive.
            if (d != ARCHIVE_OK) {
                verdict = ZipVerdict::Broken;
                break;
            }
            memberBytes += size;
            done += size;
            // Members that inflate to more than they declared are refused as they grow.
            if ((m.sizeKnown && memberBytes > m.size) || done > freeBytes) {
                verdict = ZipVerdict::TooLarge;
                break;
            }
            if (fd >= 0) {
                if (static_cast<uint64_t>(offset) != memberBytes - size &&
                    ::lseek(fd, offset, SEEK_SET) < 0) {
                    verdict = ZipVerdict::WriteFailed;
                    break;
                }
                if (!WriteAll(fd, static_cast<const char*>(block), size)) {
                    verdict = ZipVerdict::WriteFailed;
                    break;
                }
            }
            if (progress) progress(done, survey.declared);
        }
        if (fd >= 0 && ::close(fd) != 0 && verdict == ZipVerdict::Ok)
            verdict = ZipVerdict::WriteFailed;
        if (verdict != ZipVerdict::Ok) return verdict;
    }
    return ZipVerdict::Ok;
}

bool IsRealFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Moves what the staging folder holds into place, entry by entry; a folder that is
// already there (emptied by the load) is merged into rather than replaced.
void MoveInto(const std::string& from, const std::string& to) {
    DIR* dir = ::opendir(from.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const auto& name : names) {
        const std::string src = from + "/" + name;
        const std::string dst = to + "/" + name;
        if (IsRealFolder(src) && IsRealFolder(dst)) {
            MoveInto(src, dst);
        } else {
            // rename() replaces a file or a link at dst itself and never writes through it;
            // a file that collides with a leftover folder stays out of the deck.
            (void)::rename(src.c_str(), dst.c_str());
        }
    }
}

uint64_t AvailableBytes(const std::string& folder) {
    std::error_code ec;
    const auto info = fs::space(folder, ec);
    return ec ? 0 : static_cast<uint64_t>(info.available);
}

}  // namespace

LibarchiveZip::LibarchiveZip() : freeSpace_(&AvailableBytes) {}
LibarchiveZip::LibarchiveZip(FreeSpace freeSpace) : freeSpace_(std::move(freeSpace)) {}

ZipVerdict LibarchiveZip::CheckZipFile(const std::string& archivePath) {
    const uint64_t unlimited = ~uint64_t{0};
    const Survey survey = SurveyArchive(archivePath, unlimited);
    const ZipVerdict verdict = survey.verdict != ZipVerdict::Ok
                                   ? survey.verdict
                                   : ReadMembers(archivePath, survey, nullptr, {}, unlimited);
    qCDebug(lcDeck) << "check" << archivePath.c_str() << "verdict" << static_cast<int>(verdict);
    return verdict;
}

ZipVerdict LibarchiveZip::ExtractChecked(const std::string& archivePath,
                                         const std::string& targetFolder,
                                         const ZipProgress& progress) {
    const uint64_t freeBytes = freeSpace_(targetFolder);
    const Survey survey = SurveyArchive(archivePath, freeBytes);
    if (survey.verdict != ZipVerdict::Ok) {
        qCDebug(lcDeck) << "extract" << archivePath.c_str() << "refused, verdict"
                        << static_cast<int>(survey.verdict);
        return survey.verdict;
    }

    // The data is checked while it is written into a hidden staging folder inside the
    // target; only a clean archive is moved into place, so a refused one leaves nothing.
    std::string pattern = targetFolder + "/.entpacken-XXXXXX";
    if (!::mkdtemp(pattern.data())) return ZipVerdict::WriteFailed;
    const std::string staging = pattern;
    const ZipVerdict verdict = ReadMembers(archivePath, survey, &staging, progress, freeBytes);
    qCDebug(lcDeck) << "extract" << archivePath.c_str() << "into" << targetFolder.c_str()
                    << "verdict" << static_cast<int>(verdict);
    if (verdict == ZipVerdict::Ok) MoveInto(staging, targetFolder);
    std::error_code ec;
    fs::remove_all(staging, ec);
    return verdict;
}

}  // namespace brisolo
