#include "platform/instance_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>

#include "platform/app_paths.h"

namespace brisolo {

InstanceGuard::InstanceGuard()
    : InstanceGuard({QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                     QString::fromStdString(DetectAppPaths().dataFolder)}) {}

InstanceGuard::InstanceGuard(const std::vector<QString>& folders) {
    for (const QString& dir : folders) {
        if (dir.isEmpty()) continue;
        QDir().mkpath(dir);
        const QByteArray path = QFile::encodeName(dir + "/brisolo.lock");
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) return;
    }
}

InstanceGuard::~InstanceGuard() {
    if (fd_ >= 0) ::close(fd_);
}

bool InstanceGuard::Acquire() {
    // No place for a lock at all (read-only home) must not lock the user out.
    if (fd_ < 0) return true;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    // Only EWOULDBLOCK means that another holder exists; any other failure, such as ENOLCK, counts
    // as acquired so that the program can still start.
    return rc == 0 || errno != EWOULDBLOCK;
}

}  // namespace brisolo
