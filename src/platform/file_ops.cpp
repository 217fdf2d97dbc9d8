#include "platform/file_ops.h"

#include <QDir>
#include <QFileInfo>

namespace brisolo {

std::vector<std::string> FsLister::ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    const QDir dir(QString::fromStdString(folder));
    if (!dir.exists()) return names;
    const QStringList entries = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    names.reserve(static_cast<size_t>(entries.size()));
    for (const QString& e : entries) names.push_back(e.toStdString());
    return names;
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() && info.isFile() && !info.isHidden();
}

bool PathExists(const std::string& path) {
    return !path.empty() && QFileInfo::exists(QString::fromStdString(path));
}

bool MakeFolder(const std::string& path) {
    return !path.empty() && QDir().mkpath(QString::fromStdString(path));
}

}  // namespace brisolo
