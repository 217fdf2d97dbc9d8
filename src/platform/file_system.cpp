#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>


namespace brisolo {

std::vector<std::string> PosixFileSystem::ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;  // hidden, and "." and ".."
        bool file = e->d_type == DT_REG;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            file = ::lstat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (file) names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return names;
}

bool PosixFileSystem::FileExists(const std::string& path) {
    if (path.empty()) return false;
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() && info.isFile() && !info.isHidden();
}

bool PosixFileSystem::PathExists(const std::string& path) {
    return !path.empty() && QFileInfo::exists(QString::fromStdString(path));
}

bool PosixFileSystem::MakeFolder(const std::string& path) {
    return !path.empty() && QDir().mkpath(QString::fromStdString(path));
}

std::optional<std::vector<FolderEntry>> PosixFileSystem::ListEntries(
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

bool PosixFileSystem::DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

std::optional<std::string> PosixFileSystem::ReadAll(const std::string& path, int64_t maxBytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return std::nullopt;
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) return std::nullopt;
    return bytes.toStdString();
}

void PosixFileSystem::Remove(const std::string& path) { QFile::remove(QString::fromStdString(path)); }

}  // namespace brisolo
