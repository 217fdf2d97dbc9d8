#pragma once

#include <QSettings>
#include <memory>
#include <thread>

#include "base/settings_store.h"

namespace brisolo {

// The per-user store over QSettings (~/.config/Brisolo/Brisolo.conf): sections are groups,
// every value a string.
class QtSettingsStore final : public SettingsStore {
  public:
    QtSettingsStore();
    ~QtSettingsStore() override;
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& defaultValue) override;
    void Write(const std::string& section, const std::string& key,
               const std::string& value) override;
    void WriteAll(const std::vector<Entry>& entries) override;
    // Writes the file on a thread of its own: the lock file and the file itself are flushed to
    // disk, which the caller need not wait for. A write through meanwhile waits its turn.
    void WriteAllSoon(const std::vector<Entry>& entries) override;
    QString FileName() const { return settings_->fileName(); }
    std::string WriteProblem() override { return problem_; }

  private:
    // Writes the pending values through and notes why, if they did not reach the file.
    void Sync();

    std::unique_ptr<QSettings> settings_;
    std::thread writer_;
    std::string problem_;
};

}  // namespace brisolo
