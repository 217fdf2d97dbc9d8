#include "platform/picture_image.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "base/error_report.h"
#include "platform/jpeg_decoder.h"
#include "support/picture_fixtures.h"

namespace brisolo {
namespace {

using namespace brisolo::testing;

// Uses EXPECT because ASSERT cannot leave a function that returns a value; an empty result is
// reported here and still handed on.
QByteArray Encode(const QImage& img, bool progressive, int quality = 85) {
    const QByteArray bytes = EncodeJpeg(img, progressive, quality);
    EXPECT_FALSE(bytes.isEmpty());
    return bytes;
}

// A PNG with another size in its header chunk (and that chunk's checksum made to match).
QByteArray WithPngSize(QByteArray png, int w, int h) {
    // PNG numbers are big-endian, so the highest byte goes first: 20000 is 0x4E20 and becomes 00
    // 00 4E 20.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    // The header chunk comes first in a PNG. After 8 signature bytes and 4 length bytes its type
    // starts at 12, the width at 16 and the height at 20. The 13 data bytes end at 28, which puts
    // the checksum at 29.
    put32(16, static_cast<uint32_t>(w));
    put32(20, static_cast<uint32_t>(h));
    // The usual CRC-32, one bit at a time: it starts with all bits set and is inverted when
    // stored. With a stale checksum a reader could reject the chunk before it looked at the size.
    uint32_t crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {  // the chunk's type and its 13 data bytes
        crc ^= static_cast<unsigned char>(png[i]);
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    put32(29, ~crc);
    return png;
}

// The reference for the other decoders. It converts to RGB32 because comparing two QImages also
// compares their formats. A failed read stays a null image through the conversion, so callers can
// test for it.
QImage QtRead(const QString& path) {
    QImageReader reader(path);
    PreparePictureReader(reader);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

class PictureFiles : public ::testing::Test {
  protected:
    // Replaces an earlier file of the same name, which lets loops reuse one. The file is closed on
    // return, so its bytes are written out before anyone reads the path.
    QString Put(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A new folder for each test, removed together with the fixture.
    QTemporaryDir dir_;
};

struct Kind {
    const char* name;
    int w, h;
    bool progressive;
    int quality;
    bool grey;
};

// Odd sizes leave partial blocks at the right and bottom edges.
const Kind kKinds[] = {
    {"baseline", 203, 141, false, 85, false},
    {"progressive", 203, 141, true, 85, false},
    {"fine", 160, 90, false, 97, false},
    {"grey", 99, 77, false, 85, true},
};

TEST_F(PictureFiles, DecoderGivesQtsPixelsForEveryKindOfJpeg) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        QImage src = Photo(k.w, k.h);
        if (k.grey) src = src.convertToFormat(QImage::Format_Grayscale8);
        const QString path = Put(QString(k.name) + ".jpg", Encode(src, k.progressive, k.quality));
        JpegDecoder decoder;
        QImage mine;
        // The empty second argument names no visible part, so the whole picture is decoded.
        ASSERT_EQ(decoder.Decode(path, {}, &mine), JpegDecoder::Result::Decoded);
        EXPECT_EQ(mine.format(), QImage::Format_RGB32);
        // Equality is exact, without tolerance: a difference of one in a single channel fails.
        EXPECT_EQ(mine, QtRead(path));
    }
}

TEST_F(PictureFiles, OnlyTheVisiblePartIsDecodedAndItsPixelsAreThoseOfTheWhole) {
    // The parts cover a start inside a block, the top left corner, edges on multiples of 16, the
    // far corner and a single pixel. The fourth ends exactly at the picture's edge: 150 + 53 = 203
    // and 100 + 41 = 141.
    const QRect parts[] = {
        {37, 29, 101, 60}, {0, 0, 64, 32}, {32, 16, 48, 16}, {150, 100, 53, 41}, {1, 1, 1, 1}};
    for (bool progressive : {false, true}) {
        const QString path = Put("crop.jpg", Encode(Photo(203, 141), progressive));
        JpegDecoder decoder;
        QImage whole;
        ASSERT_EQ(decoder.Decode(path, {}, &whole), JpegDecoder::Result::Decoded);
        for (const QRect& part : parts) {
            SCOPED_TRACE(::testing::Message() << progressive << " " << part.x() << "," << part.y());
            QImage cut;
            QSize asked;
            ASSERT_EQ(decoder.Decode(
                          path,
                          [&](const QSize& s) {
                              asked = s;
                              return part;
                          },
                          &cut),
                      JpegDecoder::Result::Decoded);
            // The callback is given the full size of the picture, which a caller needs to work out
            // its visible part.
            EXPECT_EQ(asked, QSize(203, 141));
            // A partial decode still yields an image of full size, with the part at its usual
            // coordinates. Pixels outside it are not compared, as nothing is promised about them.
            EXPECT_EQ(cut.size(), whole.size());
            EXPECT_EQ(cut.copy(part), whole.copy(part));
        }
    }
}

TEST_F(PictureFiles, EveryExifOrientationIsShownUprightAsQtShowsIt) {
    const QByteArray plain = Encode(Photo(64, 40), false);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QString path = Put("o.jpg", WithOrientation(plain, orientation));
        JpegDecoder decoder;
        QImage mine;
        // A turned picture is decoded whole, whatever part is asked for.
        const QRect corner(0, 0, 8, 8);
        ASSERT_EQ(decoder.Decode(
                      path, [&](const QSize&) { return corner; }, &mine),
                  JpegDecoder::Result::Decoded);
        // Orientations 5 to 8 include a quarter turn, so width and height change places: 64 x 40
        // is shown as 40 x 64.
        EXPECT_EQ(mine.size(), orientation >= 5 ? QSize(40, 64) : QSize(64, 40));
        const QImage qt = QtRead(path);
        // Only orientation 1 honours the requested corner, so only those 8 x 8 pixels can be
        // compared; the others must match everywhere.
        EXPECT_EQ(orientation == 1 ? mine.copy(corner) : mine,
                  orientation == 1 ? qt.copy(corner) : qt);
    }
}

TEST_F(PictureFiles, ReusesTheBufferOfAPictureNothingHoldsAnyMore) {
    const QString path = Put("a.jpg", Encode(Photo(120, 80), false));
    JpegDecoder decoder;
    QImage first;
    ASSERT_EQ(decoder.Decode(path, {}, &first), JpegDecoder::Result::Decoded);
    // Kept only as an address to compare. constBits is needed here because bits would detach a
    // shared image and give it another buffer.
    const uchar* pixels = first.constBits();
    QImage held = first;  // a box still shows it
    first = QImage();
    // Dropping first frees nothing, because held shares the same pixels. The buffer becomes spare
    // when the last holder lets go.
    EXPECT_EQ(decoder.SpareBuffers(), 0u);
    held = QImage();
    EXPECT_EQ(decoder.SpareBuffers(), 1u);
    QImage second;
    ASSERT_EQ(decoder.Decode(path, {}, &second), JpegDecoder::Result::Decoded);
    // The same address shows that the spare buffer was taken, which also brings the count back to
    // zero.
    EXPECT_EQ(second.constBits(), pixels);
    EXPECT_EQ(decoder.SpareBuffers(), 0u);
    // Writing on a picture another holder shares leaves the other holder's pixels alone.
    QImage shown = second;
    // setPixel detaches shown into a copy of its own first, since second shares the pixels.
    shown.setPixel(0, 0, 0xff123456);
    EXPECT_NE(second.pixel(0, 0), 0xff123456);
}

// Keeps, for every band it hears of, a copy of its rows as they were at that moment.
class BandRecorder final : public RowSink {
  public:
    explicit BandRecorder(bool wanted = true) : wanted_(wanted) {}
    bool Begin(const QSize& size) override {
        size_ = size;
        return wanted_;
    }
    void RowsDone(const unsigned char* pixels, size_t bytesPerLine, int top, int bottom) override {
        EXPECT_EQ(bytesPerLine, RowBytesFor(size_.width()));
        EXPECT_EQ(top, rows_.size() ? rows_.back().bottom : top);
        const QImage view(pixels, size_.width(), size_.height(), qsizetype(bytesPerLine),
                          QImage::Format_RGB32);
        rows_.push_back({top, bottom, view.copy(0, top, size_.width(), bottom - top)});
        pixels_ = pixels;
    }
    struct Band {
        int top, bottom;
        QImage rows;
    };
    std::vector<Band> rows_;
    QSize size_;
    const unsigned char* pixels_ = nullptr;

  private:
    bool wanted_;
};

TEST_F(PictureFiles, ASinkHearsOfEveryVisibleRowOnceWithItsFinalPixels) {
    struct Case {
        const char* name;
        bool progressive;
        QRect part;  // empty: the whole picture
        int firstRow, endRow;
    };
    // Taller than a few bands, with a last band that is not whole.
    const Case cases[] = {
        {"whole", false, {}, 0, 301},
        {"progressive", true, {}, 0, 301},
        {"cut", false, {40, 70, 90, 150}, 70, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Put("band.jpg", Encode(Photo(203, 301), c.progressive));
        JpegDecoder decoder;
        BandRecorder sink;
        QImage image;
        // An empty rectangle from the callback stands for the whole picture. The cut case starts
        // at row 70 and, being 150 high, ends at row 220.
        ASSERT_EQ(decoder.Decode(
                      path, [&](const QSize&) { return c.part; }, &image, &sink),
                  JpegDecoder::Result::Decoded);
        EXPECT_EQ(sink.size_, QSize(203, 301));
        EXPECT_EQ(sink.pixels_, image.constBits());
        ASSERT_GT(sink.rows_.size(), 2u);
        EXPECT_EQ(sink.rows_.front().top, c.firstRow);
        EXPECT_EQ(sink.rows_.back().bottom, c.endRow);
        // The bands shrink towards the end, so that little is left to show when the decode
        // ends: none holds much more than half the rows left, the last at most 16.
        for (const BandRecorder::Band& band : sink.rows_)
            EXPECT_LE(band.bottom - band.top, std::max(16, (c.endRow - band.top) / 2 + 15));
        // The bound above allows 165 rows for a band at the top of 301 (150 + 15) and 25 when 20
        // are left, so the last band is held to 16 separately.
        EXPECT_LE(sink.rows_.back().bottom - sink.rows_.back().top, 16);
        // Columns outside a requested part are left out, since their content is not promised.
        const QRect columns = c.part.isEmpty() ? image.rect() : c.part;
        for (const BandRecorder::Band& band : sink.rows_) {
            // Each recorded band begins at its own row 0, whereas the finished picture has the
            // same rows at band.top.
            const QRect rows(columns.x(), 0, columns.width(), band.bottom - band.top);
            EXPECT_EQ(band.rows.copy(rows),
                      image.copy(columns.x(), band.top, columns.width(), rows.height()));
        }
    }
    // A turned picture and a sink that declines hear nothing of the rows.
    for (const auto& [name, bytes, wanted] :
         {std::tuple{"turned", WithOrientation(Encode(Photo(64, 40), false), 6), true},
          std::tuple{"declined", Encode(Photo(64, 40), false), false}}) {
        SCOPED_TRACE(name);
        const QString path = Put("quiet.jpg", bytes);
        JpegDecoder decoder;
        BandRecorder sink(wanted);
        QImage image;
        ASSERT_EQ(decoder.Decode(path, {}, &image, &sink), JpegDecoder::Result::Decoded);
        EXPECT_TRUE(sink.rows_.empty());
    }
}

// Memory from the heap that notes what the decoder does with it.
class NotedMemory final : public PixelMemory {
  public:
    unsigned char* Allocate(size_t bytes) override {
        // A null result is how this memory says that it has nothing to give.
        if (refuse) return nullptr;
        auto* data = new unsigned char[bytes];
        live.push_back(data);
        return data;
    }
    void Free(unsigned char* data, size_t) override {
        // The pointer must be one that Allocate gave out and that is still live; erasing a missing
        // one would be undefined.
        live.erase(std::find(live.begin(), live.end(), data));
        delete[] data;
        ++freed;
    }
    void BeforeWrite(const unsigned char* data) override { reused.push_back(data); }
    bool refuse = false;
    std::vector<unsigned char*> live;
    std::vector<const unsigned char*> reused;
    int freed = 0;
};

TEST_F(PictureFiles, PicturesTakeTheirPixelsFromTheGivenMemoryAndGiveThemBack) {
    const QString path = Put("m.jpg", Encode(Photo(120, 80), false));
    auto memory = std::make_shared<NotedMemory>();
    {
        // The inner scope ends the images and then the decoder, so that the checks after it see
        // everything given back.
        JpegDecoder decoder;
        decoder.SetMemory(memory);
        QImage first;
        ASSERT_EQ(decoder.Decode(path, {}, &first), JpegDecoder::Result::Decoded);
        ASSERT_EQ(memory->live.size(), 1u);
        EXPECT_EQ(first.constBits(), memory->live[0]);
        EXPECT_EQ(first, QtRead(path));
        const uchar* pixels = first.constBits();
        first = QImage();
        // A spare buffer is written again only once the memory has been told.
        QImage second;
        ASSERT_EQ(decoder.Decode(path, {}, &second), JpegDecoder::Result::Decoded);
        EXPECT_EQ(second.constBits(), pixels);
        // Exactly one entry: a fresh buffer is not announced through BeforeWrite, only the reused
        // one.
        EXPECT_EQ(memory->reused, std::vector<const unsigned char*>{pixels});
        // Memory that has none to give leaves the decoder to the heap.
        memory->refuse = true;
        // The only buffer from the memory is still held by second, so nothing is spare and a new
        // one is needed. Allocate refuses, and the live count stays at 1 although the decode
        // works.
        QImage third;
        ASSERT_EQ(decoder.Decode(path, {}, &third), JpegDecoder::Result::Decoded);
        EXPECT_EQ(memory->live.size(), 1u);
        EXPECT_EQ(third, second);
    }
    EXPECT_TRUE(memory->live.empty());
    // Only the buffer that came from this memory is returned to it, not the one that third got
    // from the heap.
    EXPECT_EQ(memory->freed, 1);
}

TEST_F(PictureFiles, BuffersOfAnEarlierMemoryAreNotKeptOnceAnotherIsGiven) {
    const QString path = Put("h.jpg", Encode(Photo(120, 80), false));
    JpegDecoder decoder;
    QImage spare, held;
    ASSERT_EQ(decoder.Decode(path, {}, &spare), JpegDecoder::Result::Decoded);
    ASSERT_EQ(decoder.Decode(path, {}, &held), JpegDecoder::Result::Decoded);
    spare = QImage();
    ASSERT_EQ(decoder.SpareBuffers(), 1u);
    auto memory = std::make_shared<NotedMemory>();
    decoder.SetMemory(memory);
    // Neither the heap's spare nor a heap picture let go of later waits for a decode that
    // would never take it.
    EXPECT_EQ(decoder.SpareBuffers(), 0u);
    held = QImage();
    EXPECT_EQ(decoder.SpareBuffers(), 0u);
    QImage next;
    ASSERT_EQ(decoder.Decode(path, {}, &next), JpegDecoder::Result::Decoded);
    next = QImage();
    EXPECT_EQ(decoder.SpareBuffers(), 1u);
}

TEST_F(PictureFiles, WhatTheDecoderDoesNotTakeGoesToQtsReader) {
    const QByteArray good = Encode(Photo(80, 60), false);
    const QByteArray png = EncodePng(Photo(30, 20));
    // A PNG under a JPEG name, a JPEG cut in half, plain text and an empty file.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"png.jpg", png},
        {"cut.jpg", good.left(good.size() / 2)},
        {"text.jpg", QByteArray("kein Bild")},
        {"empty.jpg", QByteArray()},
    };
    PictureLoader loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Put(c.name, c.bytes);
        QImage mine;
        EXPECT_EQ(JpegDecoder().Decode(path, {}, &mine), JpegDecoder::Result::NotMine);
        const QImage qt = QtRead(path);
        // Qt decides what is expected: where it can make a picture of the bytes, the loader must
        // give the same one, otherwise it must throw.
        if (qt.isNull()) {
            try {
                loader.Load(path);
                // Reached only if Load did not throw, which would otherwise pass unnoticed.
                ADD_FAILURE() << "loaded";
            } catch (const PlatformError& e) {
                EXPECT_EQ(e.number, errnum::kBadPicture);
            }
        } else {
            EXPECT_EQ(loader.Load(path), qt);
        }
    }
    try {
        loader.Load(dir_.path() + "/fehlt.jpg");
        ADD_FAILURE() << "loaded";
    } catch (const PlatformError& e) {
        // A missing file has an error number of its own, apart from that of an unreadable picture.
        EXPECT_EQ(e.number, errnum::kFileNotFound);
    }
}

TEST_F(PictureFiles, CmykJpegIsDecodedByQtsReader) {
    const QString rgb = Put("rgb.jpg", Encode(Photo(48, 32), false));
    const QString cmyk = dir_.path() + "/cmyk.jpg";
    // A program that cannot be started gives a negative result, so the test is skipped on such
    // machines.
    if (QProcess::execute("convert", {rgb, "-colorspace", "CMYK", cmyk}) != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QImage mine;
    EXPECT_EQ(JpegDecoder().Decode(cmyk, {}, &mine), JpegDecoder::Result::NotMine);
    const QImage shown = PictureLoader().Load(cmyk);
    EXPECT_EQ(shown.size(), QSize(48, 32));
    EXPECT_EQ(shown.format(), QImage::Format_RGB32);
}

TEST_F(PictureFiles, LargePhotosLoadAndOversizedHeadersAreRefusedUnread) {
    // 48 million pixels, or 192 million bytes at four bytes a pixel: large, but it must still
    // load.
    const QString large = Put("large.jpg", Encode(Photo(8000, 6000), false, 80));
    const QImage shown = PictureLoader().Load(large);
    EXPECT_EQ(shown.size(), QSize(8000, 6000));
    EXPECT_EQ(QtRead(large).size(), QSize(8000, 6000));

    const QByteArray small = Encode(Photo(64, 48), false);
    // Only the stated size changes, to 900 million pixels; the file stays small. A refusal can
    // thus come from the header before a buffer of 3.6 billion bytes is asked for.
    const QByteArray hugeHeader = WithFrameSize(small, 30000, 30000);
    ASSERT_FALSE(hugeHeader.isEmpty());
    const QString huge = Put("huge.jpg", hugeHeader);
    QImage none;
    EXPECT_EQ(JpegDecoder().Decode(huge, {}, &none), JpegDecoder::Result::TooLarge);
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(QtRead(huge).isNull());
    // A grey PNG of 400 megapixels passes Qt's byte limit at one byte a pixel, but not ours.
    const QByteArray png = EncodePng(Photo(64, 48).convertToFormat(QImage::Format_Grayscale8));
    const QString greyPng = Put("grey.png", WithPngSize(png, 20000, 20000));
    {
        QImageReader reader(greyPng);
        EXPECT_FALSE(PreparePictureReader(reader));  // refused by the header alone
        // The size is still readable after the refusal, so the header itself was understood.
        EXPECT_EQ(reader.size(), QSize(20000, 20000));
        QImageReader photo(large);
        EXPECT_TRUE(PreparePictureReader(photo));
    }
    EXPECT_TRUE(LoadPreview(greyPng, QSize(368, 252)).isNull());
    for (const QString& path : {huge, greyPng}) {
        try {
            PictureLoader().Load(path);
            ADD_FAILURE() << "loaded " << path.toStdString();
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.number, errnum::kBadPicture);
        }
    }
}

// Mean difference per colour channel, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
    // Both images need the same size and at least one pixel. A pixel that differs by 3, 0 and 6
    // adds 9, which the division by three channels turns into a mean of 3.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST_F(PictureFiles, PreviewsFitTheirBoxWholeAndAreNeverEnlarged) {
    // The tighter side sets the scale. 4000 x 3000 is bound by height: 252 / 3000 = 0.084 gives
    // 336 x 252. 1000 x 200 is bound by width: 0.368 gives a height of 73.6, cut to 73. 100 x 80
    // already fits and keeps its size.
    const QSize box(368, 252);
    const QByteArray png = EncodePng(Photo(800, 600));
    QTransform left;
    // Turns the stored picture to the left, which orientation 6 undoes when shown. The file holds
    // 400 x 300 and the preview has to come from 300 x 400.
    left.rotate(-90);
    struct Case {
        const char* name;
        QByteArray bytes;
        QImage upright;
        QSize shown;
    } cases[] = {
        {"4000x3000.jpg", Encode(Photo(4000, 3000), false), Photo(4000, 3000), {336, 252}},
        {"100x80.jpg", Encode(Photo(100, 80), false), Photo(100, 80), {100, 80}},
        {"wide.jpg", Encode(Photo(1000, 200), true), Photo(1000, 200), {368, 73}},
        {"800x600.png", png, Photo(800, 600), {336, 252}},
        {"turned.jpg",
         WithOrientation(Encode(Photo(300, 400).transformed(left), false), 6),
         Photo(300, 400),
         {189, 252}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Put(c.name, c.bytes);
        const QImage preview = LoadPreview(path, box);
        // Fatal, because the pixel comparisons below need images of equal size.
        ASSERT_EQ(preview.size(), c.shown);
        // A JPEG's preview comes from our decoder, without any of Qt's image plugins.
        QImage ours;
        EXPECT_EQ(DecodeJpegToFit(path, box, &ours) == JpegDecoder::Result::Decoded,
                  QString(c.name).endsWith(".jpg"));
        // Against the whole decoded picture scaled down, and against the source, which the
        // file holds turned and with the losses of its compression.
        const QImage whole = QtRead(path);
        ASSERT_EQ(whole.size(), c.upright.size());
        const QImage preview32 = preview.convertToFormat(QImage::Format_RGB32);
        // The limit is tighter here than against the source, as both sides share the losses of the
        // compression.
        EXPECT_LT(MeanDifference(preview32, whole.scaled(c.shown, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation)),
                  6.0);
        EXPECT_LT(MeanDifference(preview32, c.upright.scaled(c.shown, Qt::IgnoreAspectRatio,
                                                             Qt::SmoothTransformation)),
                  10.0);
    }
    EXPECT_TRUE(LoadPreview(Put("bad.jpg", "kein Bild"), box).isNull());

    // A damaged JPEG that our decoder refuses is previewed as Qt's reader shows it.
    const QByteArray whole = Encode(Photo(800, 600), false);
    const QString cut = Put("cut.jpg", whole.left(whole.size() * 2 / 3));
    QImage refused;
    EXPECT_EQ(DecodeJpegToFit(cut, box, &refused), JpegDecoder::Result::NotMine);
    QImageReader reader(cut);
    // The same size that the box gives: 252 / 600 = 0.42 and 800 * 0.42 = 336. Size and quality
    // both affect Qt's scaling, and the comparison below is exact.
    reader.setScaledSize(QSize(336, 252));
    reader.setQuality(100);
    const QImage qtPreview = reader.read();
    ASSERT_FALSE(qtPreview.isNull());
    EXPECT_EQ(LoadPreview(cut, box), qtPreview);

    // Smooth: a checkerboard of single pixels becomes grey, not a coarser checkerboard.
    const QImage grey = LoadPreview(Put("board.png", EncodePng(Checkerboard(800, 600))), box);
    ASSERT_EQ(grey.size(), QSize(336, 252));
    // Shrinking by 0.42 spreads each result pixel over about 2.4 source pixels each way, which
    // mixes black and white. Merely picking pixels would leave 0 or 255, each 127.5 away from the
    // middle, far above the limit of 30.
    double offGrey = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) offGrey += std::abs(qGray(grey.pixel(x, y)) - 127.5);
    EXPECT_LT(offGrey / (336 * 252), 30.0);
}

}  // namespace
}  // namespace brisolo
