// Any bytes as a card picture: the program's own JPEG decoder and EXIF reader, decoding the
// whole picture, a part of it, and a fit into a box, and reading an orientation, must neither
// crash nor read or write outside their buffers.
#include <stdlib.h>
#include <unistd.h>

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/jpeg_decoder.h"

namespace {

const QString& InputFile() {
    static const QString file = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/brisolo-fuzz-jpeg-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        return QString::fromStdString(tmpl + "/input.jpg");
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString& file = InputFile();
    if (FILE* f = std::fopen(file.toLocal8Bit().constData(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // One decoder for all inputs, as the program keeps one: its buffers pass from picture to
    // picture.
    static brisolo::JpegDecoder decoder;
    QImage image;
    if (decoder.Decode(file, {}, &image) == brisolo::JpegDecoder::Result::Decoded &&
        (image.isNull() || image.format() != QImage::Format_RGB32))
        std::abort();
    // The middle of the picture, as a show that sees only part of a large one asks for it.
    const auto middle = [](const QSize& upright) {
        return QRect(upright.width() / 4, upright.height() / 3, upright.width() / 2 + 1,
                     upright.height() / 3 + 1);
    };
    decoder.Decode(file, middle, &image);
    QImage fitted;
    if (brisolo::DecodeJpegToFit(file, QSize(97, 61), &fitted) ==
            brisolo::JpegDecoder::Result::Decoded &&
        (fitted.width() > 97 || fitted.height() > 61))
        std::abort();
    // The bytes as an APP1 segment, and the orientation they name applied to a small picture.
    const int orientation = brisolo::ExifOrientation(data, size);
    if (orientation < 1 || orientation > 8) std::abort();
    QImage small(5, 3, QImage::Format_RGB32);
    small.fill(0xff336699);
    const QImage upright = brisolo::UprightImage(small, orientation);
    if (upright.isNull()) std::abort();
    return 0;
}
