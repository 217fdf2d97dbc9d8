#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

#include "app/show_window.h"
#include "support/qt_test_support.h"

using namespace brisolo;
using namespace brisolo::testing;

// A desktop's screen saver on a private session bus: it hands out cookies and takes them back.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

  public:
    QStringList inhibits;
    QList<uint> released;

  public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        inhibits << application + ": " + reason;
        // A fixed cookie, so the test can tell that the show returns the very number it was given.
        return 4711;
    }
    void UnInhibit(uint cookie) { released << cookie; }
};

class TestShowScreenSaver : public QObject {
    Q_OBJECT

  private slots:
    void aRunningShowHoldsOffTheScreenSaver();
};

void TestShowScreenSaver::aRunningShowHoldsOffTheScreenSaver() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.isConnected());
    FakeScreenSaver saver;
    QVERIFY(bus.registerObject("/org/freedesktop/ScreenSaver", &saver,
                               QDBusConnection::ExportAllSlots));
    // Object and name must be on the bus before the show opens, or its request would find no
    // service.
    QVERIFY(bus.registerService("org.freedesktop.ScreenSaver"));

    TestContext t;
    t.PutFile("000001__Frage.jpg", QByteArray());
    ShowWindow show(*t.app, nullptr);
    ShowOpening opening;
    opening.intervalSeconds = 10;
    t.errors->answers = {ErrorAnswer::Ignore, ErrorAnswer::Ignore};  // the empty picture
    show.Open(opening, nullptr);
    QCOMPARE(saver.inhibits.size(), 1);
    QVERIFY(saver.released.isEmpty());
    show.EndTheShow();
    // Waits with events running, because the release may arrive after EndTheShow has returned.
    QTRY_COMPARE(saver.released, QList<uint>{4711});
}

int main(int argc, char** argv) {
    // The test brings its own session bus, so that it never touches the user's desktop.
    if (qEnvironmentVariableIsEmpty("BRISOLO_PRIVATE_BUS")) {
        // Set before execvp because the new process inherits the environment; without it each pass
        // would start another.
        qputenv("BRISOLO_PRIVATE_BUS", "1");
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        // execvp needs a null pointer at the end of the list. It returns only on failure, so the
        // lines after it are the error path.
        args.push_back(nullptr);
        execvp("dbus-run-session", args.data());
        qCritical("dbus-run-session is not available: no session bus to test against");
        return 1;
    }
    QApplication app(argc, argv);
    TestShowScreenSaver test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_show_screensaver.moc"
