#include "app/control_icons.h"

#include <QFile>

namespace brisolo {

QIcon ControlIcon(const char* name) {
    const QString base = QStringLiteral(":/brisolo/controls/") + QString::fromLatin1(name);
    if (!QFile::exists(base + ".png")) return {};
    QIcon icon;
    icon.addFile(base + ".png", QSize(16, 16));
    icon.addFile(base + "@2x.png", QSize(32, 32));
    return icon;
}

}  // namespace brisolo
