#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/thread_placement.h"

namespace brisolo {

namespace {

// Ours alone: owned by this user, and neither the group nor anyone else may write to it.
bool Private(const struct stat& info) {
    // Others may still read it: mode 0644 passes, while 0664 fails because the group can write.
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

// The folder part of a path without touching the disk: "a/b" gives "a", "/b" gives "/", and a bare
// "b" gives ".".
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> PosixFileSystem::ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened looks the same as an empty one here; ListEntries tells the
    // two apart.
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;  // hidden, and "." and ".."
        // Links and folders are left out. When the file system does not report a type, lstat
        // decides, and an entry it cannot examine is skipped.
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
    // QFileInfo follows links, so a link to an ordinary file counts as one, unlike in ListFiles.
    return info.exists() && info.isFile() && !info.isHidden();
}

bool PosixFileSystem::PathExists(const std::string& path) {
    // A link whose target is missing counts as not existing.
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
        // Other names with a leading dot are kept, unlike in ListFiles: RemoveTree must see them,
        // or its final rmdir would fail on a folder that is not empty.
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
            // Sockets, pipes and devices end up here, as do entries whose type could not be found
            // out.
            default:
                type = EntryType::Other;
                break;
        }
        out.push_back({name, type});
    }
    ::closedir(dir);
    return out;
}

// unlink removes a link itself and not its target, and it fails on a folder.
bool PosixFileSystem::DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::optional<std::string> PosixFileSystem::ReadAll(const std::string& path, int64_t maxBytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return std::nullopt;
    // Asking for one byte beyond the limit exposes a file that is longer than its reported size.
    // With a limit of 100, up to 101 bytes are read, and getting 101 means refusal.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) return std::nullopt;
    return bytes.toStdString();
}

UpdateFiles::PrivateRead PosixFileSystem::ReadPrivate(const std::string& path, int64_t maxBytes) {
    using Status = PrivateRead::Status;
    // Someone who may rename entries in the folder could put a file of theirs in its place.
    struct stat folder {};
    if (stat(FolderOf(path).c_str(), &folder) != 0) return {};
    // stat follows links, so a folder reached through a link is judged by its target.
    if (!S_ISDIR(folder.st_mode) || !Private(folder)) return {Status::NotPrivate, {}};

    // No link is followed: the file itself must be ours, and what we check is what we read.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link, which is
    // reported as not private; other failures count as missing. O_NONBLOCK keeps a named pipe
    // without a writer from blocking the open before the type check below.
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
    // Refused before the buffer is allocated, so the limit bounds memory as well.
    if (info.st_size > maxBytes) {
        close(fd);
        return {};
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    bool failed = false;
    while (!failed) {
        // A full buffer grows so that the next read can find the end of the file. A file of 100
        // bytes fills the buffer, which grows to 4196; the next read returns 0 and the string is
        // cut back to 100. An empty file grows at once.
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
    // The result is dropped, so callers do not learn whether a file was there or could be removed.
    QFile::remove(QString::fromStdString(path));
}

namespace {

// A folder opened for its lock, without following a link; -1 when it is no folder or the lock
// is another's.
int LockFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool RemoveTreeUnlessStopped(PosixFileSystem& files, const std::string& path,
                             const std::atomic<bool>& stop) {
    if (stop) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
    bool ok = true;
    if (const auto entries = files.ListEntries(path)) {
        for (const FolderEntry& e : *entries)
            ok = RemoveTreeUnlessStopped(files, path + "/" + e.name, stop) && ok;
    } else {
        ok = false;
    }
    return ok && ::rmdir(path.c_str()) == 0;
}

}  // namespace

// One worker that removes trees in the order they come, each under the lock that keeps other
// copies off it. What is left when the program ends goes at the next start.
class PosixFileSystem::Remover {
  public:
    explicit Remover(PosixFileSystem& files) : files_(files) {}
    ~Remover() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        for (const Job& job : jobs_) ::close(job.lock);
    }

    void Add(std::string path, int lock) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            jobs_.push_back({std::move(path), lock});
            if (!thread_.joinable()) thread_ = StartThreadBeside([this] { Run(); });
        }
        wake_.notify_all();
    }

    void Wait() {
        std::unique_lock<std::mutex> hold(mutex_);
        idle_.wait(hold, [this] { return jobs_.empty() && !busy_; });
    }

    bool Pending() {
        std::lock_guard<std::mutex> hold(mutex_);
        return !jobs_.empty() || busy_;
    }

  private:
    struct Job {
        std::string path;
        int lock;
    };

    void Run() {
        std::unique_lock<std::mutex> hold(mutex_);
        for (;;) {
            wake_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            const Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            hold.unlock();
            RemoveTreeUnlessStopped(files_, job.path, stop_);
            ::close(job.lock);
            hold.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    PosixFileSystem& files_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

PosixFileSystem::PosixFileSystem() = default;

PosixFileSystem::~PosixFileSystem() {
    remover_.reset();
    for (const auto& [path, fd] : owned_) ::close(fd);
}

std::optional<std::string> PosixFileSystem::MakeUniqueFolder(const std::string& prefix) {
    std::string pattern = prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    const int lock = LockFolder(pattern);
    if (lock < 0) {
        ::rmdir(pattern.c_str());
        return std::nullopt;
    }
    owned_[pattern] = lock;
    return pattern;
}

bool PosixFileSystem::RemoveTree(const std::string& path) {
    const std::atomic<bool> never{false};
    const bool removed = RemoveTreeUnlessStopped(*this, path, never);
    if (const auto it = owned_.find(path); it != owned_.end()) {
        ::close(it->second);
        owned_.erase(it);
    }
    return removed;
}

bool PosixFileSystem::RemoveTreeLater(const std::string& path) {
    int lock = -1;
    if (const auto it = owned_.find(path); it != owned_.end()) {
        lock = it->second;
        owned_.erase(it);
    } else {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
        if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
        lock = LockFolder(path);
        if (lock < 0) return false;
    }
    if (!remover_) remover_ = std::make_unique<Remover>(*this);
    remover_->Add(path, lock);
    return true;
}

void PosixFileSystem::WaitForRemovals() {
    if (remover_) remover_->Wait();
}

bool PosixFileSystem::RemovalsPending() { return remover_ && remover_->Pending(); }

namespace {

bool ExchangeFolders(const std::string& from, const std::string& to) {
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

}  // namespace

bool PosixFileSystem::SwapFolders(const std::string& from, const std::string& to) {
    if (!ExchangeFolders(from, to)) return false;
    // The lock went with the folder now at to; the one that arrived at from is ours instead.
    if (const auto it = owned_.find(from); it != owned_.end()) {
        const int lock = LockFolder(from);
        ::close(it->second);
        if (lock >= 0)
            it->second = lock;
        else
            owned_.erase(it);
    }
    return true;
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
