#include "platform/update_file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace brisolo {

namespace {

// Ours alone: owned by this user, and neither the group nor anyone else may write to it.
bool Private(const struct stat& info) {
    return info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool DiskUpdateFiles::FileExists(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    return info.isFile() && !info.isHidden();
}

std::optional<std::string> DiskUpdateFiles::ReadAll(const std::string& path, int64_t maxBytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return std::nullopt;
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) return std::nullopt;
    return bytes.toStdString();
}

UpdateFiles::PrivateRead DiskUpdateFiles::ReadPrivate(const std::string& path, int64_t maxBytes) {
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

void DiskUpdateFiles::Remove(const std::string& path) {
    QFile::remove(QString::fromStdString(path));
}

}  // namespace brisolo
