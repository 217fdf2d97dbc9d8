#include "app/brisolo_main.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

#include "app/haupt.h"
#include "platform/instance_guard.h"
#include "platform/qt_dialogs.h"
#include "app/app_context.h"
#include "base/version.h"

namespace brisolo {

bool InstallGermanQtTexts() {
    // Lives as long as the application; installed once.
    static QTranslator qtGerman;
    if (!qtGerman.isEmpty()) return true;
    if (!qtGerman.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qtGerman);
}

int Main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Brisolo");
    QApplication::setOrganizationName("Brisolo");
    QApplication::setApplicationVersion(kProgramVersion);
    QApplication::setDesktopFileName("brisolo");
    QApplication::setWindowIcon(QIcon(":/brisolo/brisolo.png"));

    // Qt's own buttons and dialogs speak German like the rest of the program.
    InstallGermanQtTexts();

    InstanceGuard guard;
    if (!guard.Acquire()) {
        QtMessagePort().Show(kAlreadyRunningTitle, kAlreadyRunningText, MessageIcon::Information);
        return 0;
    }

    std::unique_ptr<AppContext> app = MakeAppContext();
    haupt window(*app);
    window.Form_Load();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - window.rect().center());
    }
    window.show();
    return QApplication::exec();
}

}  // namespace brisolo
