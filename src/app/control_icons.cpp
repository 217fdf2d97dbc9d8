#include "app/control_icons.h"

#include <QPixmap>

#include "app/raw_pixels.h"

namespace brisolo {

namespace {

// The build stores each icon as pixels: the start decodes no PNG and so loads no image plugin.
// The twice-as-dense picture keeps the logical size of the plain one, as its "@2x" file did.
bool AddStored(QIcon& icon, const QString& resource, qreal density = 1) {
    QImage image = RawPixelsImage(resource, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return false;
    image.setDevicePixelRatio(density);
    icon.addPixmap(QPixmap::fromImage(image));
    return true;
}

}  // namespace

QIcon ControlIcon(const char* name) {
    const QString base = QStringLiteral(":/brisolo/controls/") + QString::fromLatin1(name);
    QIcon icon;
    if (!AddStored(icon, base + ".argb32")) return {};
    AddStored(icon, base + "@2x.argb32", 2);
    return icon;
}

QIcon ProgramIcon() {
    QIcon icon;
    AddStored(icon, QStringLiteral(":/brisolo/brisolo.argb32"));
    return icon;
}

}  // namespace brisolo
