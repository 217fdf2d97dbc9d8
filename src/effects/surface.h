#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
};

// A surface in memory: Picture1's off-screen image, and every surface of the tests.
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

// Copies the w x h rectangle at (sx, sy) of `from` to (x, y) of `to`, pixel for pixel.
// Parts outside either surface are clipped; w <= 0 or h <= 0 copies nothing; the same
// surface with overlapping rectangles behaves as if the source were read first.
void CopyRect(Surface& to, int x, int y, int w, int h, const Surface& from, int sx, int sy);

}  // namespace brisolo
