/*
 * Answers questions about a path and creates folders through Qt, with an empty path refused before
 * Qt is asked.
 */
#include "platform/file_ops.h"

#include <QDir>
#include <QFileInfo>

namespace brisolo {

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() && info.isFile() && !info.isHidden();
}

bool PathExists(const std::string& path) {
    return !path.empty() && QFileInfo::exists(QString::fromStdString(path));
}

bool MakeFolder(const std::string& path) {
    // mkpath also succeeds when the folder is already there.
    return !path.empty() && QDir().mkpath(QString::fromStdString(path));
}

}  // namespace brisolo
