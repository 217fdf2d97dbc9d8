/*
 * Runs an updater from bytes held in memory: they go into a fresh folder under the private runtime
 * folder, and the copy is started detached. A copy that started stays on disk, since nothing here
 * waits for it; RemoveUpdaterCopies() finds such folders later by their name prefix. Both paths
 * begin with PrivateRuntimeFolder() and stop when it returns an empty string.
 */
#include "platform/updater_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/logging.h"

namespace brisolo {

namespace {

constexpr const char* kCopyPrefix = "brisolo-update-";

bool OursAlone(const std::string& folder) {
    // The mode must leave group and others no bit at all: 0700 passes, 0750 leaves 050 and fails.
    struct stat info {};
    return !folder.empty() && lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string PrivateRuntimeFolder() {
    const char* env = std::getenv("XDG_RUNTIME_DIR");
    if (env && OursAlone(env)) return env;
    // Qt makes a private one in the temporary folder when the session has none.
    const std::string fallback =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
    return OursAlone(fallback) ? fallback : std::string();
}

void RemoveUpdaterCopies() {
    const std::string runtime = PrivateRuntimeFolder();
    if (runtime.empty()) return;
    DIR* dir = opendir(runtime.c_str());
    if (!dir) return;
    std::vector<std::string> folders;
    // Names are gathered first and removed after closedir, so the folder does not change under the
    // walk.
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, kCopyPrefix, std::strlen(kCopyPrefix)) == 0) {
            folders.push_back(runtime + "/" + entry->d_name);
        }
    }
    closedir(dir);
    for (const std::string& folder : folders) {
        // A link of that name fails here, as lstat does not follow it, so nothing is removed
        // through it.
        if (!OursAlone(folder)) continue;
        unlink((folder + "/brupd.exe").c_str());
        rmdir(folder.c_str());
    }
}

bool DetachedUpdaterLauncher::StartVerifiedUpdater(const std::string& program,
                                                   const std::string& workingFolder) {
    const std::string runtime = PrivateRuntimeFolder();
    if (runtime.empty() || program.empty()) return false;
    std::string pattern = runtime + "/" + kCopyPrefix + "XXXXXX";
    // mkdtemp replaces the six X in place, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return false;
    const std::string folder(name.data());
    const std::string copy = folder + "/brupd.exe";

    const int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    bool written = fd >= 0 && WriteAll(fd, program);
    // The file must be closed before the start: Linux refuses to execute a file still open for
    // writing. A failing close counts as a failed write.
    if (fd >= 0 && close(fd) != 0) written = false;
    if (written) {
        QProcess process;
        process.setProgram(QString::fromStdString(copy));
        process.setWorkingDirectory(QString::fromStdString(workingFolder));
        // Its own session, so that the updater outlives us when our process group ends.
        const bool started = process.startDetached();
        qCDebug(lcUpdate) << "updater copy" << copy.c_str()
                          << (started ? "started" : "did not start");
        if (started) return true;
    }
    unlink(copy.c_str());
    rmdir(folder.c_str());
    return false;
}

}  // namespace brisolo
