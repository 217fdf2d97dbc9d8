#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "deck/deck_ports.h"

namespace brisolo {

// ZIP decks over libarchive's seekable reader, which trusts the central directory and
// so notices an archive whose end is cut off.
class LibarchiveZip final : public ZipArchive {
  public:
    // Bytes free for new files in a folder; replaceable so that tests can pretend a full disk.
    using FreeSpace = std::function<uint64_t(const std::string& folder)>;

    LibarchiveZip();
    explicit LibarchiveZip(FreeSpace freeSpace);

    ZipVerdict CheckZipFile(const std::string& archivePath) override;
    ZipVerdict ExtractChecked(const std::string& archivePath, const std::string& targetFolder,
                              const ZipProgress& progress) override;

    // No real deck expands further than this over its archive's size (pictures and sounds
    // barely compress); past it, and beyond kRatioFloor bytes, an archive is refused.
    static constexpr uint64_t kMaxExpansion = 40;
    static constexpr uint64_t kRatioFloor = 16ull << 20;

  private:
    FreeSpace freeSpace_;
};

}  // namespace brisolo
