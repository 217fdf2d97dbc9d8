#pragma once

#include "update/update_ports.h"

namespace brisolo {

// The update workflow's files on the real disk.
class DiskUpdateFiles final : public UpdateFiles {
  public:
    bool FileExists(const std::string& path) override;
    std::optional<std::string> ReadAll(const std::string& path, int64_t maxBytes) override;
    void Remove(const std::string& path) override;
    PrivateRead ReadPrivate(const std::string& path, int64_t maxBytes) override;
};

}  // namespace brisolo
