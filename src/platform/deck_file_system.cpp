/*
 * Gives the deck loader its file operations as direct POSIX calls, with the simple path questions
 * passed on to the free functions in file_ops. Failures come back as false or nullopt, and no
 * state is kept between calls. RemoveTree walks a folder through ListEntries and relies on its
 * never entering a link. SwapFolders exchanges two folders that both exist already.
 */
#include "platform/deck_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_ops.h"

namespace brisolo {

bool PosixDeckFileSystem::FileExists(const std::string& path) { return brisolo::FileExists(path); }

bool PosixDeckFileSystem::PathExists(const std::string& path) { return brisolo::PathExists(path); }

bool PosixDeckFileSystem::MakeFolder(const std::string& path) { return brisolo::MakeFolder(path); }

std::optional<std::vector<FolderEntry>> PosixDeckFileSystem::ListEntries(
    const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<FolderEntry> out;
    while (dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        EntryType type = EntryType::Other;
        unsigned char kind = d->d_type;
        // Some file systems leave d_type unset, so lstat is asked for those entries. If that fails
        // too, the entry is still listed, as Other.
        if (kind == DT_UNKNOWN) {
            struct stat st {};
            if (::lstat((folder + "/" + name).c_str(), &st) == 0) {
                kind = S_ISDIR(st.st_mode)   ? DT_DIR
                       : S_ISLNK(st.st_mode) ? DT_LNK
                       : S_ISREG(st.st_mode) ? DT_REG
                                             : DT_UNKNOWN;
            }
        }
        switch (kind) {
            case DT_DIR:
                type = EntryType::Folder;
                break;
            case DT_LNK:
                type = EntryType::Link;
                break;
            case DT_REG:
                type = EntryType::File;
                break;
            default:
                type = EntryType::Other;
                break;
        }
        out.push_back({name, type});
    }
    ::closedir(dir);
    return out;
}

bool PosixDeckFileSystem::DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

std::optional<std::string> PosixDeckFileSystem::MakeUniqueFolder(const std::string& prefix) {
    // mkdtemp overwrites the six X in place, so it needs a writable copy, which then holds the
    // name of the folder it made.
    std::string pattern = prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    return pattern;
}

bool PosixDeckFileSystem::RemoveTree(const std::string& path) {
    struct stat st {};
    // A path that is already gone counts as removed. Because lstat does not follow links, a link
    // to a folder is unlinked below and its target stays untouched.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
    bool ok = true;
    if (const auto entries = ListEntries(path)) {
        // The recursive call stands left of && so that one failure does not stop the remaining
        // entries from being removed.
        for (const FolderEntry& e : *entries) ok = RemoveTree(path + "/" + e.name) && ok;
    } else {
        ok = false;
    }
    return ::rmdir(path.c_str()) == 0 && ok;
}

bool PosixDeckFileSystem::SwapFolders(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    // These two errors mean that the file system or the kernel cannot exchange; any other error is
    // a real failure and is not retried by renaming.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Without an atomic exchange: the old folder aside, the new one in, and the old one back
    // if that fails. A crash between the two steps leaves no deck rather than half of one.
    const std::string aside = from + "-alt";
    if (::rename(to.c_str(), aside.c_str()) != 0) return false;
    if (::rename(from.c_str(), to.c_str()) != 0) {
        (void)::rename(aside.c_str(), to.c_str());
        return false;
    }
    // Completes the exchange: the old folder ends up at `from`, just as after RENAME_EXCHANGE.
    return ::rename(aside.c_str(), from.c_str()) == 0;
}

}  // namespace brisolo
