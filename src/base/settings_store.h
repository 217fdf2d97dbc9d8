#pragma once

#include <map>
#include <string>
#include <tuple>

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

// A store in memory: the plainest stand-in, and what tests inspect.
class MemorySettingsStore final : public SettingsStore {
public:
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& defaultValue) override {
        auto it = values_.find({section, key});
        return it == values_.end() ? defaultValue : it->second;
    }
    void Write(const std::string& section, const std::string& key,
               const std::string& value) override {
        values_[{section, key}] = value;
        ++writes_;
    }
    bool Has(const std::string& section, const std::string& key) const {
        return values_.count({section, key}) != 0;
    }
    int writes() const { return writes_; }

private:
    std::map<std::tuple<std::string, std::string>, std::string> values_;
    int writes_ = 0;
};

}  // namespace brisolo
