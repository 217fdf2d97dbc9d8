#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace brisolo {

// The largest picture the program holds: 256 megapixels, 1 GiB at four bytes a pixel.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 28;

// Reads the EXIF orientation (1 to 8) from the data of a JPEG APP1 segment; 1 when the
// segment holds none or is not EXIF.
int ExifOrientation(const unsigned char* data, size_t size);

// Puts a picture stored in the given EXIF orientation upright.
QImage UprightImage(const QImage& stored, int orientation);

// What a JPEG's header says: the size as stored and the EXIF orientation (1 when none).
struct JpegFrame {
    QSize stored;
    int orientation = 1;
    QSize Upright() const { return orientation >= 5 ? stored.transposed() : stored; }
};

// The header of JPEG data that `JpegDecoder` takes; false for anything else.
bool ReadJpegFrame(const unsigned char* data, size_t size, JpegFrame* frame);

// Memory for decoded pixels other than the heap, e.g. memory that a display server reads.
class PixelMemory {
  public:
    virtual ~PixelMemory() = default;
    // Nothing when there is none to give; the decoder then takes the heap.
    virtual unsigned char* Allocate(size_t bytes) = 0;
    virtual void Free(unsigned char* data, size_t bytes) = 0;
    // Called before a decode writes into memory from here again.
    virtual void BeforeWrite(const unsigned char* data) = 0;
};

// Hears of a picture's rows while they are decoded, e.g. to show each band at once.
class RowSink {
  public:
    virtual ~RowSink() = default;
    // Before the rows of a picture stored upright: its size; false to hear nothing of it.
    virtual bool Begin(const QSize& size) = 0;
    // Rows [top, bottom) of `pixels` (the whole picture, `bytesPerLine` apart) hold their
    // final values.
    virtual void RowsDone(const unsigned char* pixels, size_t bytesPerLine, int top,
                          int bottom) = 0;
};

// Decodes 8-bit JPEG files with libjpeg-turbo straight into QImage::Format_RGB32, into
// pixel buffers that later pictures reuse once nothing shows the earlier ones any more.
class JpegDecoder {
  public:
    enum class Result {
        Decoded,
        NotMine,   // not a JPEG this decoder takes (another format, CMYK, 12-bit, damaged)
        TooLarge,  // over kMaxPicturePixels by its header; nothing was allocated
    };

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Given the picture's upright size, the area of it that can ever be seen; an empty
    // rectangle means all of it.
    using VisiblePart = std::function<QRect(const QSize& upright)>;

    // Decodes the file upright. Where `visible` names a part, only that part is decoded
    // where the file allows it; the other pixels of the full-size image are then undefined.
    // With a sink, the sink hears of the rows as they are decoded (only a picture stored
    // upright, and only when the decode succeeds up to its last row is it told of all).
    Result Decode(const QString& path, const VisiblePart& visible, QImage* image,
                  RowSink* sink = nullptr);

    // Later pictures take their pixels from this memory where it gives them.
    void SetMemory(std::shared_ptr<PixelMemory> memory);

    // Buffers a decoded picture may take without an allocation.
    size_t SpareBuffers() const;

    struct Pool;

  private:
    bool ReadFile(const QString& path);

    std::shared_ptr<Pool> pool_;
    std::vector<unsigned char> file_;  // the compressed bytes, kept for the next file
};

// Decodes a JPEG file upright for a box of this size: a picture larger than the box is shrunk
// in the DCT domain by the smallest number of eighths that still covers its fit into the box,
// aspect kept, then smoothly to that fit exactly; a smaller one is decoded as it is. An empty
// box means the whole picture. NotMine for anything `JpegDecoder` would not take.
JpegDecoder::Result DecodeJpegToFit(const QString& path, const QSize& box, QImage* image);
// The same for JPEG data in memory.
JpegDecoder::Result DecodeJpegToFit(const unsigned char* data, size_t size, const QSize& box,
                                    QImage* image);

}  // namespace brisolo
