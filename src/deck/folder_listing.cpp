/*
 * Lists a folder through the caller's FolderLister, with one shared helper that filters and sorts,
 * so the full, picture and sound lists come out in the same order.
 */
#include "deck/folder_listing.h"

#include <algorithm>

#include "deck/card_naming.h"

namespace brisolo {

namespace {
// keep returns true for names that stay, so remove_if gets its negation. Dropping names first
// spares sorting them, and an empty listing stays empty.
template <class Keep>
std::vector<std::string> ListSorted(FolderLister& lister, const std::string& folder, Keep keep) {
    std::vector<std::string> names = lister.ListFiles(folder);
    names.erase(
        std::remove_if(names.begin(), names.end(), [&](const std::string& n) { return !keep(n); }),
        names.end());
    SortFileNames(names);
    return names;
}
}  // namespace

std::vector<std::string> ListAllFiles(FolderLister& lister, const std::string& folder) {
    return ListSorted(lister, folder, [](const std::string&) { return true; });
}

std::vector<std::string> ListPictures(FolderLister& lister, const std::string& folder) {
    return ListSorted(lister, folder,
                      [](const std::string& n) { return MatchesPictureListing(n); });
}

std::vector<std::string> ListSounds(FolderLister& lister, const std::string& folder) {
    return ListSorted(lister, folder, [](const std::string& n) { return MatchesSoundListing(n); });
}

}  // namespace brisolo
