#pragma once

#include <thread>

namespace brisolo {

// Reads the system's font list on a thread of its own while the caller goes on building
// windows: fontconfig parses its configuration at the first font lookup, which the first
// caption laid out would otherwise wait for. Qt's font database is one for all threads and
// guards itself; a lookup meanwhile waits only for the rest. Waits for the thread when it goes.
class FontDatabaseWarmup {
  public:
    FontDatabaseWarmup();
    ~FontDatabaseWarmup();
    FontDatabaseWarmup(const FontDatabaseWarmup&) = delete;
    FontDatabaseWarmup& operator=(const FontDatabaseWarmup&) = delete;

  private:
    std::thread thread_;
};

}  // namespace brisolo
