#pragma once

#include <thread>

namespace brisolo {

// On a desktop, Qt's accessibility support connects to the session bus at the window's first
// caption and waits for it. Where no bus is named and none is in the runtime folder, the bus is
// looked up through the display by a helper program of libdbus, which takes longer than the
// whole window: that connection is then made on a thread of its own from before the application
// object on, and the first caption finds it made. A bus at hand is connected to as before.
class SessionBusWarmup {
  public:
    // argv names the platform as QApplication reads it.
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

// Whether libdbus must look the session bus up through the display: no address is named
// (DBUS_SESSION_BUS_ADDRESS) and the runtime folder holds no "bus" socket.
bool SessionBusLookedUpThroughDisplay(const char* busAddress, const char* runtimeFolder);

}  // namespace brisolo
