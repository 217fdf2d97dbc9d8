#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace brisolo {

// Reads the system's fonts on a thread of its own while the caller builds the application
// object and the windows: fontconfig parses its configuration at the first font lookup, which
// the first caption laid out would otherwise wait for, and Qt then lists the fonts. The
// configuration needs no Qt and is read from construction on; Qt's list is read once
// ApplicationReady() says the application object exists. Qt's font database is one for all
// threads and guards itself; a lookup meanwhile waits only for the rest.
class FontDatabaseWarmup {
  public:
    FontDatabaseWarmup();
    ~FontDatabaseWarmup();
    FontDatabaseWarmup(const FontDatabaseWarmup&) = delete;
    FontDatabaseWarmup& operator=(const FontDatabaseWarmup&) = delete;

    // The QGuiApplication exists; it must outlive Wait().
    void ApplicationReady();
    // Waits for the thread; without ApplicationReady() it stops before Qt's list.
    void Wait();

  private:
    enum class Next { Wait, ReadQtList, Stop };
    std::mutex mutex_;
    std::condition_variable changed_;
    Next next_ = Next::Wait;
    std::thread thread_;
};

}  // namespace brisolo
