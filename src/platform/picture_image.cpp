#include "platform/picture_image.h"

#include <QFileInfo>
#include <QImageReader>

#include "base/error_report.h"

namespace brisolo {

QImage LoadPictureFile(const QString& path) {
    if (!QFileInfo(path).isFile()) throw PlatformError{errnum::kFileNotFound};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) throw PlatformError{errnum::kBadPicture};
    if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
        if (image.isNull()) throw PlatformError{errnum::kBadPicture};
    }
    return image;
}

}  // namespace brisolo
