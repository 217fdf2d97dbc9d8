/*
 * Makes small pictures in memory, encodes them through Qt, and alters finished JPEG bytes to get
 * files with a chosen orientation or a false size. A QImage from one of the painters goes into an
 * encoder, and the JPEG bytes it returns can then go through the patching helpers. Those take
 * their array by value, so the caller's file stays as it was and one encoded picture can serve
 * several cases.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace brisolo::testing {

// Gradients with fine detail, so every block and both chroma planes carry information.
inline QImage Photo(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Red and green ramp across the width and height, while blue mixes both coordinates
            // and wraps at 256. At x = 20, y = 13 blue is 25 * 7 + 260 / 13 = 195.
            const uint32_t r = (x * 255 / w) & 255, g = (y * 255 / h) & 255,
                           b = ((x ^ y) * 7 + x * y / 13) & 255;
            row[x] = 0xff000000u | r << 16 | g << 8 | b;
        }
    }
    return img;
}

// Empty when Qt's writer fails.
inline QByteArray EncodeJpeg(const QImage& img, bool progressive = false, int quality = 85) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(img)) return {};
    return bytes;
}

inline QByteArray EncodePng(const QImage& img) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from.
    img.save(&buf, "PNG");
    return bytes;
}

// Single black and white pixels: any scaling shows at once.
inline QImage Checkerboard(int w, int h) {
    QImage board(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) board.setPixel(x, y, (x + y) % 2 ? 0xffffffff : 0xff000000);
    return board;
}

// The file with an EXIF segment holding only the orientation, right after the start marker.
inline QByteArray WithOrientation(QByteArray jpeg, int orientation) {
    const unsigned char tiff[] = {'I',
                                  'I',
                                  42,
                                  0,
                                  8,
                                  0,
                                  0,
                                  0,
                                  1,
                                  0,
                                  0x12,
                                  0x01,
                                  3,
                                  0,
                                  1,
                                  0,
                                  0,
                                  0,
                                  static_cast<unsigned char>(orientation),
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0};
    // The explicit length keeps the two zero bytes, where a plain C string would end after "Exif".
    QByteArray app1("Exif\0\0", 6);
    app1.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
    QByteArray segment("\xff\xe1", 2);
    // A JPEG segment length counts its own two bytes but not the marker, and is stored high byte
    // first. Here 6 + 26 + 2 = 34, written as 0 and 34.
    const int length = static_cast<int>(app1.size()) + 2;
    segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 255));
    segment.append(app1);
    return jpeg.insert(2, segment);
}

// The file with another size in its frame header; empty when it has no frame header.
inline QByteArray WithFrameSize(QByteArray jpeg, int w, int h) {
    // Starts behind the two-byte start marker, and the bound keeps every index up to i + 8 inside
    // the array.
    for (int i = 2; i + 9 < jpeg.size(); ++i) {
        const auto m = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xff && (m == 0xc0 || m == 0xc2)) {
            // The height comes before the width, each high byte first, so a width of 300 is stored
            // as 1 and 44. The compressed picture data is left alone and still has the old size.
            jpeg[i + 5] = static_cast<char>(h >> 8);
            jpeg[i + 6] = static_cast<char>(h & 255);
            jpeg[i + 7] = static_cast<char>(w >> 8);
            jpeg[i + 8] = static_cast<char>(w & 255);
            return jpeg;
        }
    }
    return {};
}

}  // namespace brisolo::testing
