#pragma once

#include <QImage>
#include <QString>

#include "effects/surface.h"

namespace brisolo {

// Decodes a picture file (its content decides the format, as a picture box does) into
// 32-bit pixels. Throws PlatformError: 53 when the file is missing, 481 when it does not
// decode (a damaged or foreign file, or one too large to hold).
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
