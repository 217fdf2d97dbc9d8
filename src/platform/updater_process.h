#pragma once

#include <string>

#include "update/update_ports.h"

namespace brisolo {

// Starts the verified updater: writes its bytes into a new folder of ours under the
// runtime folder (mode 0700, the file created exclusively) and starts that copy detached,
// without arguments, in the given working folder, without waiting for it.
class DetachedUpdaterLauncher final : public UpdaterLauncher {
  public:
    bool StartVerifiedUpdater(const std::string& program,
                              const std::string& workingFolder) override;
};

// The user's runtime folder when it is a folder of ours that nobody else may enter;
// empty when there is none.
std::string PrivateRuntimeFolder();

// Removes the copies earlier updates left in the runtime folder, which lives in memory; an
// updater still running from one keeps what it has open.
void RemoveUpdaterCopies();

}  // namespace brisolo
