#include "platform/jpeg_decoder.h"

#include <jpeglib.h>

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/pixel_rows.h"

namespace brisolo {

namespace {

constexpr unsigned kExifMarker = JPEG_APP0 + 1;
// Free buffers above this size are given back at once: a rare huge photo must not keep a
// gigabyte for the rest of the show.
constexpr size_t kLargestSpareBytes = size_t{96} << 20;
constexpr size_t kMostSpares = 2;
constexpr unsigned kBandRows = 256;
constexpr unsigned kLastBandRows = 16;

struct ErrorState {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorState*>(cinfo->err)->jump, 1);
}

// A warning means damaged data that libjpeg would paper over; Qt's reader then decides, so
// such a file is shown or refused exactly as before.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) std::longjmp(reinterpret_cast<ErrorState*>(cinfo->err)->jump, 1);
}

// libjpeg's decompressor with our error handling, destroyed with it.
struct Decompressor {
    ErrorState err;
    jpeg_decompress_struct cinfo;
    Decompressor() {
        cinfo.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = OnError;
        err.mgr.emit_message = OnMessage;
        jpeg_create_decompress(&cinfo);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

struct Header {
    int width = 0;
    int height = 0;
    int orientation = 1;
};

// Only plain C data lives in the two functions that set a jump point.
bool ReadHeader(jpeg_decompress_struct* cinfo, ErrorState* err, const unsigned char* data,
                size_t size, Header* header) {
    if (setjmp(err->jump)) return false;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(cinfo, kExifMarker, 0xffff);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (cinfo->data_precision != 8) return false;
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) return false;
    if (cinfo->num_components != 1 && cinfo->num_components != 3) return false;
    header->width = static_cast<int>(cinfo->image_width);
    header->height = static_cast<int>(cinfo->image_height);
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (m->marker != kExifMarker) continue;
        header->orientation = ExifOrientation(m->data, m->data_length);
        break;
    }
    return true;
}

// Decodes rows [top, bottom) and, as far as the file's blocks allow, columns [left, right)
// into the rows of `pixels`.
// The sink hears of bands that each hold half the rows still to come, from kBandRows down
// to kLastBandRows: the X server copies one while the next, half as tall, decodes, so only a
// small last band is left to show when the decode ends; and the bands stay few, for waking
// whoever puts a band costs the decoding thread time of its own.
bool ReadPixels(jpeg_decompress_struct* cinfo, ErrorState* err, unsigned char* pixels,
                size_t bytesPerLine, unsigned left, unsigned right, unsigned top, unsigned bottom,
                RowSink* sink = nullptr) {
    if (setjmp(err->jump)) return false;
    // Four bytes B, G, R, 0xff: QImage::Format_RGB32 on a little-endian machine.
    cinfo->out_color_space = JCS_EXT_BGRA;
    cinfo->dct_method = JDCT_ISLOW;
    jpeg_start_decompress(cinfo);
    // The chroma upsampling smooths across a cut's edge columns as across the picture's own
    // edge; one block row of the widest sampling on each side keeps the wanted part exact.
    const unsigned margin = unsigned(cinfo->max_h_samp_factor) * DCTSIZE;
    JDIMENSION x = left > margin ? left - margin : 0;
    JDIMENSION w = std::min<unsigned>(cinfo->output_width, right + margin) - x;
    if (w < cinfo->output_width) jpeg_crop_scanline(cinfo, &x, &w);
    if (top > 0 && jpeg_skip_scanlines(cinfo, top) != top) return false;
    JSAMPROW rows[16];
    unsigned told = top;
    while (cinfo->output_scanline < bottom) {
        const unsigned y = cinfo->output_scanline;
        const unsigned n = std::min<unsigned>(16, bottom - y);
        for (unsigned i = 0; i < n; ++i) rows[i] = pixels + (y + i) * bytesPerLine + size_t{x} * 4;
        if (jpeg_read_scanlines(cinfo, rows, n) == 0) return false;
        const unsigned done = cinfo->output_scanline;
        const unsigned band = std::clamp((bottom - told) / 2, kLastBandRows, kBandRows);
        if (sink && (done - told >= band || done >= bottom)) {
            sink->RowsDone(pixels, bytesPerLine, int(told), int(done));
            told = done;
        }
    }
    return true;
}

// Sets the output to `eighths` / 8 of the stored size and tells that size.
bool ScaleOutput(jpeg_decompress_struct* cinfo, ErrorState* err, unsigned eighths, unsigned* width,
                 unsigned* height) {
    if (setjmp(err->jump)) return false;
    cinfo->scale_num = eighths;
    cinfo->scale_denom = 8;
    jpeg_calc_output_dimensions(cinfo);
    *width = cinfo->output_width;
    *height = cinfo->output_height;
    return true;
}

// Maps an upright pixel to the stored picture's pixel for each EXIF orientation.
struct Orient {
    int orientation, storedW, storedH;
    void Stored(int x, int y, int* sx, int* sy) const {
        switch (orientation) {
            case 2:
                *sx = storedW - 1 - x;
                *sy = y;
                return;
            case 3:
                *sx = storedW - 1 - x;
                *sy = storedH - 1 - y;
                return;
            case 4:
                *sx = x;
                *sy = storedH - 1 - y;
                return;
            case 5:
                *sx = y;
                *sy = x;
                return;
            case 6:
                *sx = y;
                *sy = storedH - 1 - x;
                return;
            case 7:
                *sx = storedW - 1 - y;
                *sy = storedH - 1 - x;
                return;
            case 8:
                *sx = storedW - 1 - y;
                *sy = x;
                return;
            default:
                *sx = x;
                *sy = y;
                return;
        }
    }
};

uint16_t Read16(const unsigned char* p, bool big) {
    return big ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t Read32(const unsigned char* p, bool big) {
    return big ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
               : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

}  // namespace

int ExifOrientation(const unsigned char* data, size_t size) {
    static const unsigned char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < 14 || std::memcmp(data, kExif, 6) != 0) return 1;
    const unsigned char* tiff = data + 6;
    const size_t tiffSize = size - 6;
    bool big;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        big = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        big = true;
    else
        return 1;
    if (Read16(tiff + 2, big) != 42) return 1;
    const uint32_t ifd = Read32(tiff + 4, big);
    if (ifd > tiffSize - 2 || ifd < 8) return 1;
    const uint16_t count = Read16(tiff + ifd, big);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = size_t{ifd} + 2 + size_t{i} * 12;
        if (at + 12 > tiffSize) return 1;
        if (Read16(tiff + at, big) != 0x0112) continue;
        // A SHORT value sits in the first two bytes of the value field.
        if (Read16(tiff + at + 2, big) != 3) return 1;
        const uint16_t value = Read16(tiff + at + 8, big);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

QImage UprightImage(const QImage& stored, int orientation) {
    if (orientation <= 1 || orientation > 8) return stored;
    const bool swap = orientation >= 5;
    const int w = swap ? stored.height() : stored.width();
    const int h = swap ? stored.width() : stored.height();
    QImage upright(w, h, QImage::Format_RGB32);
    if (upright.isNull()) return upright;
    const Orient o{orientation, stored.width(), stored.height()};
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(upright.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int sx, sy;
            o.Stored(x, y, &sx, &sy);
            row[x] = reinterpret_cast<const uint32_t*>(stored.constScanLine(sy))[sx];
        }
    }
    return upright;
}

// Pixel buffers of pictures that nothing holds any more, for the next picture to fill.
struct JpegDecoder::Pool {
    // Gives a buffer back to the memory it came from: the heap or a PixelMemory.
    struct FreePixels {
        std::shared_ptr<PixelMemory> memory;
        size_t bytes = 0;
        void operator()(unsigned char* data) const {
            if (memory)
                memory->Free(data, bytes);
            else
                delete[] data;
        }
    };
    struct Block {
        std::unique_ptr<unsigned char[], FreePixels> data;
        size_t bytes = 0;
    };
    // What a QImage over a pooled buffer carries to give it back.
    struct Lease {
        std::weak_ptr<Pool> pool;
        Block block;
    };

    mutable std::mutex mutex;
    std::vector<Block> spare;
    std::shared_ptr<PixelMemory> memory;  // where new buffers come from; the heap without

    Block Take(size_t bytes) {
        std::shared_ptr<PixelMemory> from;
        {
            std::lock_guard lock(mutex);
            from = memory;
            auto best = spare.end();
            for (auto it = spare.begin(); it != spare.end(); ++it)
                if (it->bytes >= bytes && it->data.get_deleter().memory == from &&
                    (best == spare.end() || it->bytes < best->bytes))
                    best = it;
            if (best != spare.end()) {
                Block b = std::move(*best);
                spare.erase(best);
                if (from) from->BeforeWrite(b.data.get());
                return b;
            }
        }
        unsigned char* data = from ? from->Allocate(bytes) : nullptr;
        if (!data) from.reset();
        if (!data) data = new (std::nothrow) unsigned char[bytes];
        Block b{std::unique_ptr<unsigned char[], FreePixels>(data, FreePixels{from, bytes}),
                data ? bytes : 0};
        return b;
    }

    void Give(Block block) {
        if (block.bytes > kLargestSpareBytes) return;
        std::lock_guard lock(mutex);
        // Take() reuses only buffers of the memory it allocates from now: one of an earlier
        // memory (the heap before a show's window came up) would stay resident unused.
        if (block.data.get_deleter().memory != memory) return;
        spare.push_back(std::move(block));
        if (spare.size() > kMostSpares) spare.erase(spare.begin());
    }

    static void Return(void* info) {
        std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
        if (auto pool = lease->pool.lock()) pool->Give(std::move(lease->block));
    }
};

JpegDecoder::JpegDecoder() : pool_(std::make_shared<Pool>()) {}
JpegDecoder::~JpegDecoder() = default;

size_t JpegDecoder::SpareBuffers() const {
    std::lock_guard lock(pool_->mutex);
    return pool_->spare.size();
}

void JpegDecoder::SetMemory(std::shared_ptr<PixelMemory> memory) {
    std::vector<Pool::Block> dropped;  // freed outside the lock: their memory may take its own
    std::lock_guard lock(pool_->mutex);
    pool_->memory = std::move(memory);
    std::erase_if(pool_->spare, [&](Pool::Block& b) {
        if (b.data.get_deleter().memory == pool_->memory) return false;
        dropped.push_back(std::move(b));
        return true;
    });
}

bool JpegDecoder::ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    if (size <= 0) return false;
    file_.resize(static_cast<size_t>(size));
    return file.read(reinterpret_cast<char*>(file_.data()), size) == size;
}

JpegDecoder::Result JpegDecoder::Decode(const QString& path, const VisiblePart& visible,
                                        QImage* image, RowSink* sink) {
    if (!ReadFile(path) || file_.size() < 3 || file_[0] != 0xff || file_[1] != 0xd8)
        return Result::NotMine;

    Decompressor d;
    jpeg_decompress_struct& cinfo = d.cinfo;
    ErrorState& err = d.err;

    Header header;
    if (!ReadHeader(&cinfo, &err, file_.data(), file_.size(), &header)) return Result::NotMine;
    if (int64_t{header.width} * header.height > kMaxPicturePixels) return Result::TooLarge;

    // Padded rows: the picture is the source of the next reveal, which reads down columns.
    const size_t bytesPerLine = RowBytesFor(int(header.width));
    Pool::Block block = pool_->Take(bytesPerLine * size_t(header.height));
    if (!block.data) return Result::NotMine;  // Qt's reader then reports it as not loadable

    // Blocks outside the visible part are skipped only for a picture stored upright.
    QRect part(0, 0, header.width, header.height);
    if (header.orientation == 1 && visible) {
        const QRect wanted = visible(part.size());
        if (!wanted.isEmpty()) part &= wanted;
    }
    if (part.isEmpty()) part = QRect(0, 0, header.width, header.height);

    unsigned char* pixels = block.data.get();
    if (sink && (header.orientation != 1 || !sink->Begin(QSize(header.width, header.height))))
        sink = nullptr;
    const bool ok = ReadPixels(&cinfo, &err, pixels, bytesPerLine, unsigned(part.left()),
                               unsigned(part.right() + 1), unsigned(part.top()),
                               unsigned(part.bottom() + 1), sink);
    if (!ok) {
        pool_->Give(std::move(block));
        return Result::NotMine;
    }
    auto lease = std::make_unique<Pool::Lease>(Pool::Lease{pool_, std::move(block)});
    QImage stored(pixels, header.width, header.height, qsizetype(bytesPerLine),
                  QImage::Format_RGB32, &Pool::Return, lease.get());
    lease.release();  // the image owns it now and gives the buffer back when it goes
    *image = UprightImage(stored, header.orientation);
    return image->isNull() ? Result::NotMine : Result::Decoded;
}

bool ReadJpegFrame(const unsigned char* data, size_t size, JpegFrame* frame) {
    if (size < 3 || data[0] != 0xff || data[1] != 0xd8) return false;
    Decompressor d;
    Header header;
    if (!ReadHeader(&d.cinfo, &d.err, data, size, &header)) return false;
    *frame = {QSize(header.width, header.height), header.orientation};
    return true;
}

JpegDecoder::Result DecodeJpegToFit(const QString& path, const QSize& box, QImage* image) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return JpegDecoder::Result::NotMine;
    const QByteArray bytes = file.readAll();
    return DecodeJpegToFit(reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<size_t>(bytes.size()), box, image);
}

JpegDecoder::Result DecodeJpegToFit(const unsigned char* data, size_t size, const QSize& box,
                                    QImage* image) {
    if (size < 3 || data[0] != 0xff || data[1] != 0xd8) return JpegDecoder::Result::NotMine;

    Decompressor d;
    jpeg_decompress_struct& cinfo = d.cinfo;
    ErrorState& err = d.err;

    Header header;
    if (!ReadHeader(&cinfo, &err, data, size, &header)) return JpegDecoder::Result::NotMine;
    if (int64_t{header.width} * header.height > kMaxPicturePixels)
        return JpegDecoder::Result::TooLarge;

    const bool turned = header.orientation >= 5;
    const QSize stored(header.width, header.height);
    const QSize upright = turned ? stored.transposed() : stored;
    QSize fit = upright;
    if (!box.isEmpty() && (upright.width() > box.width() || upright.height() > box.height()))
        fit = upright.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize wanted = turned ? fit.transposed() : fit;
    unsigned eighths = 1;
    while (eighths < 8 && (int64_t{header.width} * eighths < int64_t{wanted.width()} * 8 ||
                           int64_t{header.height} * eighths < int64_t{wanted.height()} * 8))
        ++eighths;
    unsigned width = 0, height = 0;
    if (!ScaleOutput(&cinfo, &err, eighths, &width, &height) || width == 0 || height == 0)
        return JpegDecoder::Result::NotMine;

    QImage shrunk(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (shrunk.isNull()) return JpegDecoder::Result::NotMine;
    if (!ReadPixels(&cinfo, &err, shrunk.bits(), static_cast<size_t>(shrunk.bytesPerLine()), 0,
                    width, 0, height))
        return JpegDecoder::Result::NotMine;
    QImage result = UprightImage(shrunk, header.orientation);
    if (result.size() != fit)
        result = result.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (result.isNull()) return JpegDecoder::Result::NotMine;
    *image = std::move(result);
    return JpegDecoder::Result::Decoded;
}

}  // namespace brisolo
