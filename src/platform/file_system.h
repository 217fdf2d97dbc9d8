#pragma once

#include <map>
#include <memory>
#include <string_view>

#include "deck/deck_ports.h"
#include "deck/folder_listing.h"
#include "update/update_ports.h"

namespace brisolo {

// The real file system, the one adapter behind the deck's lister and file operations and
// the update check's files. Listings come straight from readdir and report links as links
// (lstat), so that emptying the extraction folder never follows one out of it and no deck
// list names a file outside the folder.
class PosixFileSystem final : public FolderLister, public DeckFileSystem, public UpdateFiles {
  public:
    // Ordinary, non-hidden files directly in the folder; the type comes with the directory
    // entry, so a listing costs no stat per file.
    std::vector<std::string> ListFiles(const std::string& folder) override;
    // True for an existing ordinary, non-hidden file; folders, hidden files and every
    // failure are false.
    bool FileExists(const std::string& path) override;
    // True for an existing file or folder.
    bool PathExists(const std::string& path) override;
    // Creates a folder and its parents; false when that is not possible.
    bool MakeFolder(const std::string& path) override;
    std::optional<std::vector<FolderEntry>> ListEntries(const std::string& folder) override;
    bool DeleteFile(const std::string& path) override;
    std::optional<std::string> MakeUniqueFolder(const std::string& prefix) override;
    bool RemoveTreeLater(const std::string& path) override;
    bool SwapFolders(const std::string& from, const std::string& to) override;
    // The removal itself, on the caller's thread; true when nothing of the tree is left.
    bool RemoveTree(const std::string& path);
    // Returns when every removal asked for so far is done (tests, benchmarks, the end).
    void WaitForRemovals();
    // True while a removal asked for is still under way.
    bool RemovalsPending();

    PosixFileSystem();
    ~PosixFileSystem() override;
    PosixFileSystem(const PosixFileSystem&) = delete;
    PosixFileSystem& operator=(const PosixFileSystem&) = delete;
    std::optional<std::string> ReadAll(const std::string& path, int64_t maxBytes) override;
    void Remove(const std::string& path) override;
    PrivateRead ReadPrivate(const std::string& path, int64_t maxBytes) override;

  private:
    class Remover;
    std::unique_ptr<Remover> remover_;  // started at the first removal
    // The folders this copy made, each with the descriptor that holds its lock: another copy
    // takes a folder to remove only when it gets the lock.
    std::map<std::string, int> owned_;
};

enum class PrivateWrite { Ok, NotPrivate, Failed };

// Puts bytes in place as the file at path, readable and writable by the user alone, whole or
// not at all. Only in a folder that is ours alone: where others may add entries they could
// plant a link under the name or swap the file later (NotPrivate, nothing written). A link
// found under the name is replaced, never followed.
PrivateWrite WritePrivateFile(const std::string& path, std::string_view bytes);

}  // namespace brisolo
