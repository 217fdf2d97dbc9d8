/*
 * Lists a folder in one readdir pass, returning bare names in directory order, unsorted; a folder
 * that cannot be opened gives an empty list.
 */
#include "platform/posix_lister.h"

#include <dirent.h>
#include <sys/stat.h>

namespace brisolo {

std::vector<std::string> PosixLister::ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;  // hidden, and "." and ".."
        bool file = e->d_type == DT_REG;
        // Some file systems report no type; lstat does not follow links, so a link still fails
        // S_ISREG.
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            file = ::lstat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (file) names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace brisolo
