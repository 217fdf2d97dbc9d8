#pragma once

#include "deck/deck_ports.h"

namespace brisolo {

// The real file system for loading a deck. Listing reports links as links (lstat), so
// that emptying the extraction folder never follows one out of it.
class PosixDeckFileSystem final : public DeckFileSystem {
  public:
    bool FileExists(const std::string& path) override;
    bool PathExists(const std::string& path) override;
    bool MakeFolder(const std::string& path) override;
    std::optional<std::vector<FolderEntry>> ListEntries(const std::string& folder) override;
    bool DeleteFile(const std::string& path) override;
    std::optional<std::string> MakeUniqueFolder(const std::string& prefix) override;
    bool RemoveTree(const std::string& path) override;
    bool SwapFolders(const std::string& from, const std::string& to) override;
};

}  // namespace brisolo
