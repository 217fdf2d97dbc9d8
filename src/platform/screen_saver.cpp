/*
 * Holds off the desktop's screen saver for the lifetime of an object. The constructor asks the
 * session bus service to inhibit it and keeps the returned cookie; the destructor hands that
 * cookie back to end the inhibition. When the service is absent or the call fails, the constructor
 * leaves cookie_ as it was, and a cookie of 0 makes the destructor do nothing.
 */
#include "platform/screen_saver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace brisolo {

namespace {
const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";

bool ServicePresent() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // interface() is null without a bus connection, so it is checked before use.
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(kService).value();
}
}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(const QString& reason) {
    if (!ServicePresent()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Inhibit");
    call << QCoreApplication::applicationName() << reason;
    // A desktop that hangs must not hold up the show's start for long.
    const QDBusReply<uint32_t> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
    if (reply.isValid()) cookie_ = reply.value();
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    if (cookie_ == 0) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "UnInhibit");
    call << cookie_;
    // NoBlock sends without waiting for a reply, so destruction does not hang on a slow desktop.
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

}  // namespace brisolo
