#include "platform/deck_file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace brisolo
