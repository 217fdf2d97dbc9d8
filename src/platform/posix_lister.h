#pragma once

#include "deck/folder_listing.h"

namespace brisolo {

// The deck lists straight from readdir: ordinary, non-hidden files directly in the folder.
// The file type comes with the directory entry, so a listing costs no stat per file; links
// are left out, so no list ever names a file outside the folder.
class PosixLister final : public FolderLister {
  public:
    std::vector<std::string> ListFiles(const std::string& folder) override;
};

}  // namespace brisolo
