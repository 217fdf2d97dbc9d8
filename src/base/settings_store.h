#pragma once

#include <string>

namespace brisolo {

// The per-user store: (section, key) -> text, with the default given by the reader.
// The application name "Brisolo" is fixed by the implementation.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::string Read(const std::string& section, const std::string& key,
                             const std::string& defaultValue) = 0;
    virtual void Write(const std::string& section, const std::string& key,
                       const std::string& value) = 0;
};

}  // namespace brisolo
