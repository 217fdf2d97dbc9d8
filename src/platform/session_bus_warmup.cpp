#include "platform/session_bus_warmup.h"

#include <QDBusConnection>
#include <QThread>
#include <cstdlib>
#include <cstring>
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

SessionBusWarmup::SessionBusWarmup(int argc, char** argv) {
    if (!ShowsOnDesktop(argc, argv, std::getenv("QT_QPA_PLATFORM"))) return;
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
