/*
 * Writes a picture as a size header followed by its pixel rows, and reads that form back from a Qt
 * resource. Both directions count four bytes a pixel, so the format must be a 32-bit one, and the
 * reader has to name the format used for writing, since the bytes do not record it.
 */
#include "app/raw_pixels.h"

#include <QResource>
#include <cstring>

namespace brisolo {

QByteArray RawPixels(const QImage& image, QImage::Format format) {
    const QImage converted = image.convertToFormat(format);
    const quint32 size[2] = {static_cast<quint32>(converted.width()),
                             static_cast<quint32>(converted.height())};
    QByteArray bytes(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < converted.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(converted.constScanLine(y)),
                     converted.width() * 4);
    return bytes;
}

QImage RawPixelsImage(const QString& resource, QImage::Format format) {
    const QResource stored(resource);
    quint32 size[2] = {0, 0};
    if (!stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression ||
        stored.size() < qint64{sizeof size})
        return {};
    std::memcpy(size, stored.data(), sizeof size);
    const qint64 rowBytes = qint64{size[0]} * 4;
    // The limit on the sides keeps the product well inside 64 bits. A picture of 2 by 3 must be
    // exactly 8 + 8 * 3 = 32 bytes.
    if (size[0] == 0 || size[1] == 0 || size[0] > 65535 || size[1] > 65535 ||
        stored.size() != qint64{sizeof size} + rowBytes * size[1])
        return {};
    QImage image(static_cast<int>(size[0]), static_cast<int>(size[1]), format);
    if (image.isNull()) return {};
    // The resource's bytes need not be aligned for 32-bit pixels: copied row by row.
    const uchar* rows = stored.data() + sizeof size;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), rows + y * rowBytes, static_cast<size_t>(rowBytes));
    return image;
}

}  // namespace brisolo
