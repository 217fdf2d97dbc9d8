#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "deck/deck_audit.h"
#include "deck/deck_ports.h"

namespace brisolo {

// ZIP decks over libarchive's seekable reader, which trusts the central directory and
// so notices an archive whose end is cut off. The one judge of whether a deck loads: the
// program and the authoring tool both ask it.
class LibarchiveZip final : public ZipArchive {
  public:
    // Bytes free for new files in a folder; replaceable so that tests can pretend a full disk.
    using FreeSpace = std::function<uint64_t(const std::string& folder)>;

    LibarchiveZip();
    explicit LibarchiveZip(FreeSpace freeSpace);

    ZipResult CheckZipFile(const std::string& archivePath) override;
    ZipResult ExtractChecked(const std::string& archivePath, const std::string& targetFolder,
                             const ZipProgress& progress) override;

    // The check, with every member's name (UTF-8, as stored) and type listed in entries as
    // far as the archive could be surveyed.
    ZipResult Inspect(const std::string& archivePath, std::vector<DeckEntry>& entries);

    // One member's data, without reading any other's: after the survey of every member's
    // header a load makes (so an archive a load refuses for its names, links, sizes or a
    // clash is refused alike), the member that `choose` names from the listing is read and
    // its checksum checked. A member over maxBytes is TooLarge. Nothing chosen: Ok, no data.
    using MemberChoice = std::function<std::string(const std::vector<DeckEntry>& entries)>;
    ZipResult ReadMember(const std::string& archivePath, const MemberChoice& choose,
                         uint64_t maxBytes, std::string& data);

    // No real deck expands further than this over its archive's size (pictures and sounds
    // barely compress); past it, and beyond kRatioFloor bytes, an archive is refused.
    static constexpr uint64_t kMaxExpansion = 40;
    static constexpr uint64_t kRatioFloor = 16ull << 20;
    // One name in a folder, as ext4, tmpfs and most other file systems hold it.
    static constexpr size_t kMaxNameBytes = 255;
    // A whole member path; with the data folder in front it stays well below the system's
    // 4096-byte path limit, and no real deck nests anywhere near this deep.
    static constexpr size_t kMaxPathBytes = 1024;

  private:
    FreeSpace freeSpace_;
};

}  // namespace brisolo
