#include "platform/picture_image.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include "base/error_report.h"

namespace brisolo {

bool PreparePictureReader(QImageReader& reader) {
    // In megabytes of the decoded image at four bytes a pixel; Qt's own default refuses
    // ordinary photos of 48 megapixels.
    constexpr int kLimitMb = static_cast<int>(kMaxPicturePixels * 4 / (1 << 20));
    if (QImageReader::allocationLimit() != kLimitMb) QImageReader::setAllocationLimit(kLimitMb);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Qt's limit counts bytes, so a one-byte grey picture could pass it at four times the
    // pixels the show holds once it is turned into 32 bits.
    const QSize size = reader.size();
    return !size.isValid() || int64_t{size.width()} * size.height() <= kMaxPicturePixels;
}

QImage LoadPreview(const QString& path, const QSize& box) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return LoadPreview(file.readAll(), box);
}

QImage LoadPreview(const QByteArray& data, const QSize& box) {
    // JPEGs, the usual card, need no image plugin: Qt's reader takes only what ours refuses.
    QImage preview;
    switch (DecodeJpegToFit(reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<size_t>(data.size()), box, &preview)) {
        case JpegDecoder::Result::Decoded:
            return preview;
        case JpegDecoder::Result::TooLarge:
            return {};
        case JpegDecoder::Result::NotMine:
            break;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!PreparePictureReader(reader)) return {};
    const QSize stored = reader.size();
    if (stored.isValid() && !box.isEmpty()) {
        // The reader scales the picture as stored and turns it afterwards.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? stored.transposed() : stored;
        if (upright.width() > box.width() || upright.height() > box.height()) {
            const QSize fit = upright.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            reader.setScaledSize(turned ? fit.transposed() : fit);
            // JPEG: shrink in the DCT domain, then smoothly to the exact size.
            reader.setQuality(100);
        }
    }
    return reader.read();
}

QImage PictureLoader::Load(const QString& path, const JpegDecoder::VisiblePart& visible,
                           RowSink* sink) {
    if (!QFileInfo(path).isFile()) throw PlatformError{errnum::kFileNotFound};
    QImage image;
    switch (jpeg_.Decode(path, visible, &image, sink)) {
        case JpegDecoder::Result::Decoded:
            return image;
        case JpegDecoder::Result::TooLarge:
            throw PlatformError{errnum::kBadPicture};
        case JpegDecoder::Result::NotMine:
            break;
    }
    QImageReader reader(path);
    if (!PreparePictureReader(reader)) throw PlatformError{errnum::kBadPicture};
    image = reader.read();
    if (image.isNull()) throw PlatformError{errnum::kBadPicture};
    if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
        if (image.isNull()) throw PlatformError{errnum::kBadPicture};
    }
    return image;
}

QImage LoadPictureFile(const QString& path) {
    PictureLoader loader;
    return loader.Load(path);
}

}  // namespace brisolo
