#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>

namespace brisolo {

namespace {

// Ours alone: owned by this user, and neither the group nor anyone else may write to it.
bool Private(const struct stat& info) {
    return info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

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

std::optional<std::vector<FolderEntry>> PosixFileSystem::ListEntries(const std::string& folder) {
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

bool PosixFileSystem::DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::optional<std::string> PosixFileSystem::ReadAll(const std::string& path, int64_t maxBytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return std::nullopt;
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) return std::nullopt;
    return bytes.toStdString();
}

UpdateFiles::PrivateRead PosixFileSystem::ReadPrivate(const std::string& path, int64_t maxBytes) {
    using Status = PrivateRead::Status;
    // Someone who may rename entries in the folder could put a file of theirs in its place.
    struct stat folder {};
    if (stat(FolderOf(path).c_str(), &folder) != 0) return {};
    if (!S_ISDIR(folder.st_mode) || !Private(folder)) return {Status::NotPrivate, {}};

    // No link is followed: the file itself must be ours, and what we check is what we read.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {errno == ELOOP ? Status::NotPrivate : Status::Missing, {}};
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        close(fd);
        return {};
    }
    if (!S_ISREG(info.st_mode) || !Private(info)) {
        close(fd);
        return {Status::NotPrivate, {}};
    }
    if (info.st_size > maxBytes) {
        close(fd);
        return {};
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    bool failed = false;
    while (!failed) {
        if (done == bytes.size()) bytes.resize(done + 4096);
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
        // A file that grows while we read is bounded all the same.
        if (static_cast<int64_t>(done) > maxBytes) failed = true;
    }
    close(fd);
    if (failed) return {};
    bytes.resize(done);
    return {Status::Ok, std::move(bytes)};
}

void PosixFileSystem::Remove(const std::string& path) {
    QFile::remove(QString::fromStdString(path));
}

std::optional<std::string> PosixFileSystem::MakeUniqueFolder(const std::string& prefix) {
    std::string pattern = prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    return pattern;
}

bool PosixFileSystem::RemoveTree(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
    bool ok = true;
    if (const auto entries = ListEntries(path)) {
        for (const FolderEntry& e : *entries) ok = RemoveTree(path + "/" + e.name) && ok;
    } else {
        ok = false;
    }
    return ::rmdir(path.c_str()) == 0 && ok;
}

bool PosixFileSystem::SwapFolders(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Without an atomic exchange: the old folder aside, the new one in, and the old one back
    // if that fails. A crash between the two steps leaves no deck rather than half of one.
    const std::string aside = from + "-alt";
    if (::rename(to.c_str(), aside.c_str()) != 0) return false;
    if (::rename(from.c_str(), to.c_str()) != 0) {
        (void)::rename(aside.c_str(), to.c_str());
        return false;
    }
    return ::rename(aside.c_str(), from.c_str()) == 0;
}

PrivateWrite WritePrivateFile(const std::string& path, std::string_view bytes) {
    const std::string folderPath = FolderOf(path);
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.empty()) return PrivateWrite::Failed;
    // Everything below goes by this descriptor, so the folder checked is the folder written.
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return PrivateWrite::Failed;
    struct stat info {};
    if (::fstat(folder, &info) != 0 || !Private(info)) {
        ::close(folder);
        return PrivateWrite::NotPrivate;
    }
    // A fresh folder of our own to write in: its random name is taken by mkdtemp, so no
    // entry under it can be there before us.
    std::string staging = folderPath + "/.download-XXXXXX";
    if (!::mkdtemp(staging.data())) {
        ::close(folder);
        return PrivateWrite::Failed;
    }
    const std::string stagingName = staging.substr(staging.rfind('/') + 1);
    const int stagingFd =
        ::openat(folder, stagingName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool done = false;
    if (stagingFd >= 0) {
        const int fd = ::openat(stagingFd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        done = fd >= 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
        if (fd >= 0 && ::close(fd) != 0) done = false;
        // The rename takes the place of whatever entry has the name, a link included.
        done = done && ::renameat(stagingFd, name.c_str(), folder, name.c_str()) == 0;
        if (!done) ::unlinkat(stagingFd, name.c_str(), 0);
        ::close(stagingFd);
    }
    ::unlinkat(folder, stagingName.c_str(), AT_REMOVEDIR);
    ::close(folder);
    return done ? PrivateWrite::Ok : PrivateWrite::Failed;
}

}  // namespace brisolo
