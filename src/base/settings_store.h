#pragma once

#include <string>
#include <vector>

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

    struct Entry {
        std::string section, key, value;
    };
    // Several values at once; a store that writes through to a file may write them together.
    virtual void WriteAll(const std::vector<Entry>& entries) {
        for (const Entry& e : entries) Write(e.section, e.key, e.value);
    }
    // The same for values that need not be on disk this very moment: reads see them at once,
    // while a store over a file may finish writing them as the caller goes on.
    virtual void WriteAllSoon(const std::vector<Entry>& entries) { WriteAll(entries); }
    // Why the last write did not reach the store, in German; empty when it did.
    virtual std::string WriteProblem() { return {}; }
};

}  // namespace brisolo
