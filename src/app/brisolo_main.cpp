#include "app/brisolo_main.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/app_texts.h"
#include "app/command_line.h"
#include "app/control_icons.h"
#include "app/main_window.h"
#include "app/program_style.h"
#include "base/version.h"
#include "platform/deck_handover.h"
#include "platform/font_warmup.h"
#include "platform/instance_guard.h"
#include "platform/qt_dialogs.h"
#include "platform/session_bus_warmup.h"

namespace brisolo {

bool InstallGermanQtTexts() {
    // Lives as long as the application; installed once.
    static QTranslator qtGerman;
    if (!qtGerman.isEmpty()) return true;
    if (!qtGerman.load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qtGerman);
}

namespace {

int Run(const std::string& deckArgument) {
    QApplication::setApplicationName("Brisolo");
    QApplication::setOrganizationName("Brisolo");
    QApplication::setApplicationVersion(kProgramVersion);
    QApplication::setDesktopFileName("brisolo");
    QApplication::setWindowIcon(ProgramIcon());
    QApplication::setStyle(new ProgramStyle);
    // The program ends when its main window closes, and only then: while a show runs the main
    // window is hidden, the show window is a tool window Qt does not count, and closing an
    // error box would otherwise leave no window Qt counts.
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt's own buttons and dialogs speak German like the rest of the program.
    InstallGermanQtTexts();

    // Absolute here, where the relative name means something: the running program that may
    // take it over works in another folder.
    const QString deckPath =
        deckArgument.empty() ? QString()
                             : QFileInfo(QFile::decodeName(QByteArray::fromStdString(deckArgument)))
                                   .absoluteFilePath();

    InstanceGuard guard;
    if (!guard.Acquire()) {
        // With a deck, the running program takes it over and this one ends quietly.
        if (!deckPath.isEmpty() && DeckHandover::Send(deckPath)) return 0;
        QtMessagePort().Show(app_texts::kAlreadyRunningTitle, app_texts::kAlreadyRunningText,
                             MessageIcon::Information);
        return 0;
    }

    // Qt's accessibility support connects to the session bus at the first caption and waits
    // for its answers; asked for here, before the window's controls and its preview thread,
    // that wait costs the start less than in the middle of the toolbar (measured).
    QAccessible::isActive();

    std::unique_ptr<AppContext> app = MakeAppContext();
    MainWindow window(*app);
    window.Form_Load();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - window.rect().center());
    }
    window.show();

    DeckHandover handover;
    QObject::connect(&handover, &DeckHandover::deckArrived, &window, [&window](const QString& p) {
        window.OpenDeckFile(p);
        window.BringToFront();
    });
    handover.Listen();
    if (!deckPath.isEmpty())
        QTimer::singleShot(0, &window, [&window, deckPath] { window.OpenDeckFile(deckPath); });
    return QApplication::exec();
}

}  // namespace

int Main(int argc, char** argv) {
    const CommandLine line = ReadCommandLine(std::vector<std::string>(argv, argv + argc));
    switch (line.action) {
        case CommandLine::Action::Usage:
            std::fputs(app_texts::kUsage, stdout);
            return 0;
        case CommandLine::Action::Version:
            std::fputs(app_texts::VersionLine(kProgramVersion).c_str(), stdout);
            return 0;
        case CommandLine::Action::Refuse:
            std::fputs(app_texts::UnknownOption(line.refused).c_str(), stderr);
            std::fputs(app_texts::kUsage, stderr);
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    // Qt sees its own options only; they live as long as the application.
    std::vector<std::string> qtArguments = line.qtArguments;
    std::vector<char*> qtArgv;
    for (std::string& a : qtArguments) qtArgv.push_back(a.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());

    SessionBusWarmup bus(qtArgc, qtArgv.data());
    // The system's fonts are read meanwhile: the window's first caption needs them.
    FontDatabaseWarmup fonts;
    QApplication qapp(qtArgc, qtArgv.data());
    fonts.ApplicationReady();
    const int status = Run(line.deck);
    fonts.Wait();
    bus.Wait();
    return status;
}

}  // namespace brisolo
