#pragma once

#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QString>

#include "effects/surface.h"
#include "platform/jpeg_decoder.h"

namespace brisolo {

// Sets up Qt's reader for a picture file: its content decides the format, EXIF orientation
// is applied, and pictures up to kMaxPicturePixels may be allocated. False when the file's
// header names a larger picture: it must not be read.
bool PreparePictureReader(QImageReader& reader);

// A preview of a picture file for a box of this size: upright, scaled down smoothly to fit
// the box with its aspect kept when it is larger, never enlarged. Decoded once, at that
// size. A null image when the file does not decode.
QImage LoadPreview(const QString& path, const QSize& box);
// The same for a picture's data in memory, e.g. an archive member.
QImage LoadPreview(const QByteArray& data, const QSize& box);

// Decodes picture files (their content decides the format, as a picture box does) into
// 32-bit pixels, upright. JPEGs go through libjpeg-turbo into reused buffers; what that
// decoder does not take goes through Qt's reader.
class PictureLoader {
  public:
    // Throws PlatformError: 53 when the file is missing, 481 when it does not decode (a
    // damaged or foreign file, or one too large to hold). Pixels outside the area that
    // `visible` names may be left undefined.
    // A sink hears of a JPEG's rows as they are decoded (see JpegDecoder::Decode).
    QImage Load(const QString& path, const JpegDecoder::VisiblePart& visible = {},
                RowSink* sink = nullptr);

    const JpegDecoder& jpeg() const { return jpeg_; }
    JpegDecoder& jpeg() { return jpeg_; }

  private:
    JpegDecoder jpeg_;
};

// One picture with a loader of its own, for callers that load now and then.
QImage LoadPictureFile(const QString& path);

// A surface over an image of 32-bit pixels, e.g. the hidden staging box's picture, which
// delivers its pixels whether or not anything shows it.
class ImageSurface final : public Surface {
  public:
    explicit ImageSurface(QImage* image) : image_(image) {}
    int Width() const override { return image_->width(); }
    int Height() const override { return image_->height(); }
    uint32_t* Row(int y) override { return reinterpret_cast<uint32_t*>(image_->scanLine(y)); }
    const uint32_t* Row(int y) const override {
        return reinterpret_cast<const uint32_t*>(image_->constScanLine(y));
    }

  private:
    QImage* image_;
};

}  // namespace brisolo
