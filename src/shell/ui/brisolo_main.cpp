/*
 * Sets up the Qt application, shows the main window centred on the primary screen and runs the
 * event loop. The application object comes first because the widgets and dialogs need it, and the
 * German translator is installed before the first message can appear. When the instance guard is
 * not acquired, a message is shown and the program ends with 0.
 */
#include "shell/ui/brisolo_main.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

#include "deck/ui/haupt.h"
#include "platform/instance_guard.h"
#include "platform/qt_dialogs.h"
#include "shell/ui/app_context.h"
#include "shell/version.h"

namespace brisolo {

int Main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Brisolo");
    QApplication::setOrganizationName("Brisolo");
    QApplication::setApplicationVersion(kProgramVersion);
    QApplication::setDesktopFileName("brisolo");
    QApplication::setWindowIcon(QIcon(":/brisolo/brisolo.png"));

    // Qt's own buttons and dialogs speak German like the rest of the program.
    QTranslator qtGerman;
    if (qtGerman.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    InstanceGuard guard;
    if (!guard.Acquire()) {
        QtMessagePort().Show(kAlreadyRunningTitle, kAlreadyRunningText, MessageIcon::Information);
        return 0;
    }

    // Declared before the window built from it, so it is destroyed after the window.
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
