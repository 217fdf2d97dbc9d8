#pragma once

#include <string>

#include "update/update_ports.h"

namespace brisolo {

// Starts the downloaded updater: sets its owner's run bit (a download never carries one)
// and starts it detached, in its own folder, without waiting for it.
class DetachedUpdaterLauncher final : public UpdaterLauncher {
  public:
    bool StartUpdater(const std::string& path) override;
};

}  // namespace brisolo
