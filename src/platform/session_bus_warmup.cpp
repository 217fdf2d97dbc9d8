#include "platform/session_bus_warmup.h"

#include <sys/stat.h>

#include <QDBusConnection>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace brisolo {

bool ShowsOnDesktop(int argc, char** argv, const char* platformVariable) {
    std::string_view platform = platformVariable ? platformVariable : "";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
    // A list names the first choice first; the rest are fallbacks.
    platform = platform.substr(0, platform.find(';'));
    return platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
}

bool SessionBusLookedUpThroughDisplay(const char* busAddress, const char* runtimeFolder) {
    if (busAddress && *busAddress) return false;
    if (!runtimeFolder || !*runtimeFolder) return true;
    struct stat s {};
    const std::string socket = std::string(runtimeFolder) + "/bus";
    return stat(socket.c_str(), &s) != 0 || !S_ISSOCK(s.st_mode);
}

SessionBusWarmup::SessionBusWarmup(int argc, char** argv) {
    if (!ShowsOnDesktop(argc, argv, std::getenv("QT_QPA_PLATFORM")) ||
        !SessionBusLookedUpThroughDisplay(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                          std::getenv("XDG_RUNTIME_DIR")))
        return;
    // Qt takes the first thread that touches it for the main thread: this one, before the
    // connection's thread does.
    QThread::currentThread();
    thread_ = std::thread([] { QDBusConnection::sessionBus(); });
}

SessionBusWarmup::~SessionBusWarmup() { Wait(); }

void SessionBusWarmup::Wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace brisolo
