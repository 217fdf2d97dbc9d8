#pragma once

#include <QString>
#include <vector>

namespace brisolo {

// One running Brisolo per user: an advisory lock on a file in the runtime folder, or in the
// data folder where the runtime folder takes no file. The kernel drops the lock with its
// owner, so a crashed run never locks the user out, and taking it writes nothing to disk.
class InstanceGuard {
  public:
    InstanceGuard();
    // The lock file goes into the first of these folders that takes it.
    explicit InstanceGuard(const std::vector<QString>& folders);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // False when another live instance holds the lock.
    bool Acquire();

  private:
    int fd_ = -1;
};

}  // namespace brisolo
