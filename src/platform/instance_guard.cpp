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
    if (lock_->tryLock(0)) return true;
    if (lock_->error() == QLockFile::LockFailedError) {
        // tryLock already removes a lock whose process is gone; a second try covers a
        // lock that went stale while we looked.
        lock_->removeStaleLockFile();
        return lock_->tryLock(0);
    }
    // No place for a lock at all (read-only home): do not lock the user out.
    return true;
}

}  // namespace brisolo
