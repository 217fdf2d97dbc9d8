#pragma once

#include <future>
#include <thread>

namespace brisolo {

// Parses the system's font configuration on a thread of its own from the program's first
// moment, before the application object exists: fontconfig does it at the first font lookup,
// which the first caption laid out would otherwise wait for. Waits for the thread when it goes.
class FontConfigWarmup {
  public:
    FontConfigWarmup();
    FontConfigWarmup(const FontConfigWarmup&) = delete;
    FontConfigWarmup& operator=(const FontConfigWarmup&) = delete;

    // Waits until the configuration is read; any thread may wait.
    void Wait() const;

  private:
    std::shared_future<void> done_;
};

// Reads Qt's font list on a thread of its own once the configuration is read, while the caller
// goes on building windows. Qt's font database is one for all threads and guards itself; a
// lookup meanwhile waits only for the rest. Waits for the thread when it goes.
class FontDatabaseWarmup {
  public:
    explicit FontDatabaseWarmup(const FontConfigWarmup& config);
    ~FontDatabaseWarmup();
    FontDatabaseWarmup(const FontDatabaseWarmup&) = delete;
    FontDatabaseWarmup& operator=(const FontDatabaseWarmup&) = delete;

  private:
    std::thread thread_;
};

}  // namespace brisolo
