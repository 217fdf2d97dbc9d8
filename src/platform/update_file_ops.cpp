#include "platform/update_file_ops.h"

#include <QFile>
#include <QFileInfo>

namespace brisolo {

bool DiskUpdateFiles::FileExists(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    return info.isFile() && !info.isHidden();
}

std::optional<std::string> DiskUpdateFiles::ReadAll(const std::string& path, int64_t maxBytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return std::nullopt;
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) return std::nullopt;
    return bytes.toStdString();
}

void DiskUpdateFiles::Remove(const std::string& path) {
    QFile::remove(QString::fromStdString(path));
}

}  // namespace brisolo
