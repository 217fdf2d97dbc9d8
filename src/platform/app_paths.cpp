/*
 * Works out the program's data folder, creating it on the way, and the paths derived from it and
 * from the executable's place.
 */
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace brisolo {

AppPaths DetectAppPaths() {
    AppPaths p;
    // ~/.local/share/Brisolo: the application's own folder once, not organisation/application.
    const QString data =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Brisolo";
    QDir().mkpath(data);
    p.dataFolder = QDir::cleanPath(data).toStdString();
    p.extractionFolder = p.dataFolder + "/Diatemp";
    // An executable in /usr/bin gives /usr/bin/../share/brisolo/Dias, which cleanPath shortens to
    // /usr/share/brisolo/Dias.
    const QString decks = QCoreApplication::applicationDirPath() + "/../share/brisolo/Dias";
    p.sharedDecks = QDir::cleanPath(decks).toStdString();
    return p;
}

}  // namespace brisolo
