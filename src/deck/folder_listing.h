#pragma once

#include <string>
#include <vector>

namespace brisolo {

// Lists the ordinary, non-hidden files directly in a folder (no subfolders), in any order.
// An unreadable or missing folder lists as empty.
class FolderLister {
  public:
    virtual ~FolderLister() = default;
    virtual std::vector<std::string> ListFiles(const std::string& folder) = 0;
};

// The folder's files in the one sort order, all of them (the show's list).
std::vector<std::string> ListAllFiles(FolderLister& lister, const std::string& folder);
// "*.jpg" and "*.wav;*.mp3", each sorted.
std::vector<std::string> ListPictures(FolderLister& lister, const std::string& folder);
std::vector<std::string> ListSounds(FolderLister& lister, const std::string& folder);

}  // namespace brisolo
