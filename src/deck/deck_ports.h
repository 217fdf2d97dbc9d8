#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brisolo {

// The open dialog for an archive: the chosen full path, or nothing when the user cancels.
class ArchiveChooser {
  public:
    virtual ~ArchiveChooser() = default;
    virtual std::optional<std::string> ChooseArchive(const std::string& startFolder) = 0;
};

// What the ZIP reader says about an archive. Ok is 0, so the verdict doubles as the
// check's number.
enum class ZipVerdict : int {
    Ok = 0,
    Unreadable = 1,   // not a ZIP archive, or its directory cannot be read
    Broken = 2,       // a member's data or checksum is wrong, or the archive is cut off
    Unsafe = 3,       // a member would land outside the folder, is a link or device, or unnamed
    TooLarge = 4,     // the members expand beyond any real deck, or beyond what they declare
    WriteFailed = 5,  // the archive is fine but the folder would not take its files
    NoSpace = 6,      // the archive is fine but the disk has not room enough for it
    NameClash = 7,    // two members want one name, or one name as file and as folder
    NameTooLong = 8,  // a member name or path the file system cannot hold
    NoLibrary = 9,    // the ZIP library cannot be loaded; name is its soname
};

// A verdict with what a message about it needs to say.
struct ZipResult {
    ZipVerdict verdict = ZipVerdict::Ok;
    std::string name;          // the member concerned, where there is one
    uint64_t needed = 0;       // NoSpace: bytes the members take
    uint64_t available = 0;    // NoSpace: bytes free where they were to go
    std::string reason;        // WriteFailed: the system's reason
    bool noFilesLeft = false;  // NoSpace: the drive takes no more files, whatever bytes are free
};

// bytes done, bytes to do; called often while a long extraction runs.
using ZipProgress = std::function<void(uint64_t done, uint64_t total)>;

class ZipArchive {
  public:
    virtual ~ZipArchive() = default;
    // Reads every member's data and checksum without writing anything.
    virtual ZipResult CheckZipFile(const std::string& archivePath) = 0;
    // Checks and extracts in one reading of the data into an empty folder. On any verdict but
    // Ok the folder may hold some of the members; the caller throws it away.
    virtual ZipResult ExtractChecked(const std::string& archivePath,
                                     const std::string& targetFolder,
                                     const ZipProgress& progress) = 0;
};

enum class EntryType { File, Folder, Link, Other };

struct FolderEntry {
    std::string name;
    EntryType type;
};

// The file-system operations a load needs.
class DeckFileSystem {
  public:
    virtual ~DeckFileSystem() = default;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool PathExists(const std::string& path) = 0;
    virtual bool MakeFolder(const std::string& path) = 0;
    // Every entry of a folder (hidden ones too), without "." and ".."; links are reported
    // as links, never as what they point at. Nothing when the folder cannot be read.
    virtual std::optional<std::vector<FolderEntry>> ListEntries(const std::string& folder) = 0;
    // Removes a file, or a link itself.
    virtual bool DeleteFile(const std::string& path) = 0;
    // Makes a fresh, empty folder whose name starts with prefix; nothing when it cannot. The
    // folder is this copy's of the program until it is removed: no other copy removes it.
    virtual std::optional<std::string> MakeUniqueFolder(const std::string& prefix) = 0;
    // Removes a folder with everything below it, never following a link out of it, off the
    // caller's thread: it returns at once. A folder another running copy of the program has
    // made is left alone; false then, or when the removal cannot be taken on.
    virtual bool RemoveTreeLater(const std::string& path) = 0;
    // Puts the folder at from in place of the one at to, and the old one at from, in one
    // step where the file system allows it; both lie in one file system. A folder made by
    // MakeUniqueFolder stays this copy's by its path: what arrives at from is.
    virtual bool SwapFolders(const std::string& from, const std::string& to) = 0;
};

// The colour dialog: the chosen colour (0x00BBGGRR), or nothing when cancelled.
class ColourChooser {
  public:
    virtual ~ColourChooser() = default;
    virtual std::optional<int32_t> ChooseColour(int32_t current) = 0;
};

// Opens a web address in the user's browser.
class AddressOpener {
  public:
    virtual ~AddressOpener() = default;
    virtual bool OpenAddress(const std::string& address) = 0;
};

}  // namespace brisolo
