#pragma once

#include <QLockFile>
#include <memory>

namespace brisolo {

// One running Brisolo per user. The lock file carries the owner's process id, so a
// lock left behind by a crashed run is recognised as stale and taken over.
class InstanceGuard {
public:
    InstanceGuard();
    // False when another live instance holds the lock.
    bool Acquire();

private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace brisolo
