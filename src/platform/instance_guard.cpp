/*
 * Opens the lock file once at construction and tries a non-blocking exclusive flock on it, which
 * lasts until the destructor closes the descriptor.
 */
#include "platform/instance_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>

namespace brisolo {

InstanceGuard::InstanceGuard() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    const QByteArray path = QFile::encodeName(dir + "/brisolo.lock");
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
