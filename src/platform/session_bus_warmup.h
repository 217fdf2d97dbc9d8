#pragma once

#include <thread>

namespace brisolo {

// Connects to the session bus on a thread of its own, from before the application object on:
// on a desktop, Qt's accessibility support connects at the window's first caption and waits
// for the bus, which without a running one is first launched for the display. The first
// caption then finds the connection made, or waits only for the rest of it.
class SessionBusWarmup {
  public:
    // Connects when the program will show its windows on a desktop (argv names the platform
    // as QApplication reads it); otherwise starts nothing.
    SessionBusWarmup(int argc, char** argv);
    ~SessionBusWarmup();
    SessionBusWarmup(const SessionBusWarmup&) = delete;
    SessionBusWarmup& operator=(const SessionBusWarmup&) = delete;

    // Waits for the connection to be made; the application object must outlive it.
    void Wait();

  private:
    std::thread thread_;
};

// Whether the windows go to a desktop's display (X11 or Wayland), by Qt's choice of platform:
// a "-platform" argument, else QT_QPA_PLATFORM, else X11.
bool ShowsOnDesktop(int argc, char** argv, const char* platformVariable);

}  // namespace brisolo
