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
    Unsafe = 3,       // a member would land outside the folder, or is a link or device
    TooLarge = 4,     // the members would not fit, or expand beyond any real deck
    WriteFailed = 5,  // the archive is fine but the folder would not take its files
};

// bytes done, bytes to do; called often while a long extraction runs.
using ZipProgress = std::function<void(uint64_t done, uint64_t total)>;

class ZipArchive {
  public:
    virtual ~ZipArchive() = default;
    // Reads every member's data and checksum without writing anything.
    virtual ZipVerdict CheckZipFile(const std::string& archivePath) = 0;
    // Checks and extracts in one reading of the data. Only an archive that passes the
    // check leaves files in targetFolder; any other verdict leaves it as it was.
    virtual ZipVerdict ExtractChecked(const std::string& archivePath,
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
