#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

// The adapters need a Qt application object (settings, images, network) and must never
// touch the real user's folders: every run gets a home, settings, data and runtime folder
// of its own before Qt reads them. The tests run on the offscreen platform; the application
// is a widget one because the download component is a (never seen) widget.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 2;
    const QString base = scratch.path();
    for (const char* sub : {"home", "config", "data", "runtime"}) QDir(base).mkdir(sub);
    QFile::setPermissions(base + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", (base + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (base + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + "/runtime").toUtf8());
    qputenv("BRISOLO_TEST_SCRATCH", base.toUtf8());
    // Nor the caller's X display: named but unreachable, it sends the session bus library
    // looking for a bus through it, which leaves an allocation behind.
    qunsetenv("DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
