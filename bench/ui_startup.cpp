// Start-up cost of the main window: from exec to its first paint, beside a bare Qt window.
// Run under an X server with bench/startup.py, which starts each variant many times and
// prints the median times and their ratio:
//   python3 bench/startup.py build/bin
// Each run prints "<variant> <ms>": milliseconds from the launcher's timestamp (argv[2],
// CLOCK_MONOTONIC nanoseconds taken just before exec) to the first paint event.
#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app/haupt.h"
#include "platform/instance_guard.h"
#include "app/app_context.h"

namespace {

long long NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class FirstPaint : public QObject {
public:
    FirstPaint(const char* variant, long long startNs) : variant_(variant), startNs_(startNs) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !done_) {
            done_ = true;
            std::printf("%s %.2f\n", variant_, static_cast<double>(NowNs() - startNs_) / 1e6);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(o, e);
    }

private:
    const char* variant_;
    long long startNs_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s bare|MainWindow START_NS\n", argv[0]);
        return 2;
    }
    const bool bare = std::string(argv[1]) == "bare";
    const long long start = std::atoll(argv[2]);
    QApplication app(argc, argv);
    FirstPaint probe(argv[1], start);
    if (bare) {
        QWidget w;
        w.resize(778, 456);
        w.installEventFilter(&probe);
        w.show();
        return QApplication::exec();
    }
    // The same steps as the program's own start.
    QApplication::setApplicationName("Brisolo");
    QApplication::setOrganizationName("Brisolo");
    QTranslator qtGerman;
    if (qtGerman.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);
    brisolo::InstanceGuard guard;
    guard.Acquire();
    std::unique_ptr<brisolo::AppContext> ctx = brisolo::MakeAppContext();
    brisolo::MainWindow w(*ctx);
    w.installEventFilter(&probe);
    w.Form_Load();
    w.show();
    return QApplication::exec();
}
