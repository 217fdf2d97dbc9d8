#include "platform/instance_guard.h"

#include <QDir>
#include <QStandardPaths>

namespace brisolo {

InstanceGuard::InstanceGuard() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    lock_ = std::make_unique<QLockFile>(dir + "/brisolo.lock");
    // Never time out a live owner's lock; a dead owner's lock is stale at once.
    lock_->setStaleLockTime(0);
}

bool InstanceGuard::Acquire() {
    // tryLock takes over a lock whose owner process is gone.
    if (lock_->tryLock(0)) return true;
    // No place for a lock at all (read-only home) must not lock the user out.
    return lock_->error() != QLockFile::LockFailedError;
}

}  // namespace brisolo
