#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace brisolo {

AppPaths DetectAppPaths() {
    AppPaths p;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    p.dataFolder = QDir::cleanPath(data).toStdString();
    p.extractionFolder = p.dataFolder + "/Diatemp";
    const QString decks = QCoreApplication::applicationDirPath() + "/../share/brisolo/Dias";
    p.sharedDecks = QDir::cleanPath(decks).toStdString();
    return p;
}

}  // namespace brisolo
