#include "platform/updater_process.h"
#include "platform/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace brisolo {

bool DetachedUpdaterLauncher::StartUpdater(const std::string& path) {
    const QString file = QString::fromStdString(path);
    const QFileInfo info(file);
    if (!info.isFile()) {
        qCDebug(lcUpdate) << "updater" << file << "missing";
        return false;
    }
    QFile::setPermissions(file,
                          QFile::permissions(file) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setWorkingDirectory(info.absolutePath());
    // Its own session, so that the updater outlives us when our process group ends.
    const bool started = process.startDetached();
    qCDebug(lcUpdate) << "updater" << file << (started ? "started" : "did not start");
    return started;
}

}  // namespace brisolo
