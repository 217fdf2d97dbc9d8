#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace brisolo {

// Pictures the start needs are stored by the build as plain pixels, uncompressed: copying them
// costs less than decoding any picture file and needs none of Qt's image plugins. The bytes are
// the width and height as two native 32-bit numbers, then the rows of 32-bit pixels.
QByteArray RawPixels(const QImage& image, QImage::Format format);

// The picture a resource holds in that form, in the given 32-bit format; null when the resource
// is missing, compressed, or not one whole picture.
QImage RawPixelsImage(const QString& resource, QImage::Format format);

}  // namespace brisolo
