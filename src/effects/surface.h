#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/pixel_rows.h"

namespace brisolo {

// A picture of 32-bit pixels that effects read from and draw on, row by row.
// Coordinates are pixels, (0, 0) at the top-left corner. A row keeps the address Row()
// gave for it while an effect runs: the block effects look the rows up once.
class Surface {
  public:
    virtual ~Surface() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual uint32_t* Row(int y) = 0;
    virtual const uint32_t* Row(int y) const = 0;
    // CopyRect reports every rectangle it wrote; an on-screen surface collects them.
    virtual void Damage(int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
    // A copy within the surface: the w x h rectangle at (x, y) now holds what was at
    // (x - dx, y - dy). A surface on screen can have the screen move those pixels instead
    // of sending them again; any other takes it as drawn.
    virtual void Moved(int x, int y, int w, int h, int /*dx*/, int /*dy*/) { Damage(x, y, w, h); }
    // Puts what was damaged since the last flush on the screen, before returning.
    // Effects call it once per step, before they wait for the next one.
    virtual void Flush() {}
    // Said before the first step by a reveal whose paced steps each draw many small blocks
    // far apart: a surface may then move its pixels to where showing them costs no copy,
    // at the price of waiting after each flush until they have been shown.
    virtual void ExpectScatteredSteps() {}
    // Said around a reveal's steps: a surface on screen may show several steps' flushes as
    // one frame of the screen in between, and shows the last flush before EndSteps returns.
    // The reveal ends with `picture`'s width x height pixels at (0, 0) copied in; a surface
    // on screen may prepare how that picture looks there.
    virtual void BeginSteps(const Surface& /*picture*/, int /*width*/, int /*height*/) {}
    virtual void EndSteps() {}
};

// A surface in memory with its rows one after the other: the pictures an effect draws from
// or on where the screen is not concerned, such as the tests' and the benchmarks'. Pictures
// a reveal draws on for the screen lay their rows RowBytesFor() apart instead.
class PixelSurface : public Surface {
  public:
    PixelSurface() = default;
    PixelSurface(int width, int height, uint32_t fill = 0)
        : width_(width),
          height_(height),
          pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    uint32_t* Row(int y) override { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint32_t* Row(int y) const override {
        return pixels_.data() + static_cast<size_t>(y) * width_;
    }
    uint32_t At(int x, int y) const { return Row(y)[x]; }
    void Set(int x, int y, uint32_t v) { Row(y)[x] = v; }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

// The rows that two surfaces both have, each row's address in both looked up once: the
// block effects copy a few pixels from each of hundreds of rows per step, and a virtual
// Row() per row and copy would cost more than the pixels.
class RowTable {
  public:
    RowTable(Surface& dest, const Surface& source);
    // The area of the picture that both surfaces cover.
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Inside(int x, int y, int w, int h) const {
        return x >= 0 && y >= 0 && w <= width_ - x && h <= height_ - y;
    }
    uint32_t* Dest(int y) const { return dest_[static_cast<size_t>(y)]; }
    const uint32_t* Source(int y) const { return source_[static_cast<size_t>(y)]; }
    // Every row's address, for loops that keep them in a local.
    uint32_t* const* DestRows() const { return dest_.data(); }
    const uint32_t* const* SourceRows() const { return source_.data(); }
    // Copies the rectangle from source to dest without reporting it; only for a rectangle
    // Inside() and surfaces that are not one.
    void Copy(int x, int y, int w, int h) const {
        if (w == 2) {
            // The usual 2 x 2 block: 8 bytes a row, where a call of memcpy would cost more.
            for (int r = y; r < y + h; ++r) {
                uint64_t pair;
                std::memcpy(&pair, Source(r) + x, sizeof pair);
                std::memcpy(Dest(r) + x, &pair, sizeof pair);
            }
            return;
        }
        const size_t bytes = static_cast<size_t>(w) * sizeof(uint32_t);
        for (int r = y; r < y + h; ++r) std::memcpy(Dest(r) + x, Source(r) + x, bytes);
    }

  private:
    int width_;
    int height_;
    std::vector<uint32_t*> dest_;
    std::vector<const uint32_t*> source_;
};

// Copies the w x h rectangle at (sx, sy) of `from` to (x, y) of `to`, pixel for pixel.
// Parts outside either surface are clipped; w <= 0 or h <= 0 copies nothing; the same
// surface with overlapping rectangles behaves as if the source were read first.
void CopyRect(Surface& to, int x, int y, int w, int h, const Surface& from, int sx, int sy);

}  // namespace brisolo
