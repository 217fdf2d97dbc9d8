#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/surface.h"

namespace brisolo {

class X11RegionPut;

// The display box Picture2: a widget that shows its canvas at one canvas pixel per logical
// pixel and is itself the surface the reveals draw on. What a reveal step drew reaches the
// screen in Flush(), as the rectangles the step drew and nothing between them.
class PictureBox final : public QWidget, public Surface {
    Q_OBJECT

  public:
    // How Flush() puts a step on the screen: on X, as one image request clipped to the
    // step's rectangles (elsewhere, and on dense screens, as the backing store's flush);
    // through the backing store's flush, one request per rectangle; or through a
    // synchronous repaint of the widget.
    enum class FlushPath { ClippedPut, BackingStore, Repaint };

    explicit PictureBox(QWidget* parent);
    ~PictureBox() override;

    // The box takes this picture and its size.
    void SetPicture(const QImage& picture);
    // The box takes a picture that is on the screen already, put there past the backing
    // store: nothing is painted again, and the store catches up when the window system asks
    // for the window's pixels.
    void SetShownPicture(const QImage& picture);
    // The box's inner size in picture pixels; the reveals draw inside it only. Area that
    // the box gains shows the background until something is drawn there.
    void SetInnerSize(int width, int height);
    void SetFill(const QColor& colour) { fill_ = colour; }
    void SetFlushPath(FlushPath path) { flushPath_ = path; }

    int Width() const override { return innerWidth_; }
    int Height() const override { return innerHeight_; }
    uint32_t* Row(int y) override {
        // QImage::scanLine() checks for sharing at every call; the rays ask for rows by the
        // thousand a step, so the box takes its own copy once and keeps its address.
        if (!writable_) {
            writable_ = reinterpret_cast<uint8_t*>(canvas_.bits());
            stride_ = canvas_.bytesPerLine();
        }
        return reinterpret_cast<uint32_t*>(writable_ + y * stride_);
    }
    const uint32_t* Row(int y) const override {
        return reinterpret_cast<const uint32_t*>(canvas_.constScanLine(y));
    }
    void Damage(int x, int y, int w, int h) override { damage_.push_back(QRect(x, y, w, h)); }
    void Flush() override;

    // Set when the box moved or changed size since the last flush: the next flush then
    // repaints the area the box left as well.
    void NoteGeometryChange(const QRect& before);

    int flushes() const { return flushes_; }
    // The pixels that flushes put on the screen by clipped image requests.
    int64_t clippedPutPixels() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The step's rectangles as one region of the box, overlaps counted once.
    QRegion TakeDamage();
    void FlushToBackingStore(const QRegion& region);
    // Puts the region on an X window by one clipped request; false where that cannot be.
    bool PutClipped(QWindow& handle, const QRegion& region, QPoint offset);
    // Writes the canvas's part of `region` into the window's backing store, unflushed.
    void WriteToStore(const QRegion& region, QPoint offset);
    // Draws the canvas's part of `area` (box coordinates) at `offset`, and the background
    // beyond the picture; the painter's device decides the device pixels per picture pixel.
    void PaintArea(QPainter& painter, const QRegion& area, const QPoint& offset) const;

    QImage canvas_;
    uint8_t* writable_ = nullptr;  // the canvas's own pixels once Row() has asked for them
    qsizetype stride_ = 0;
    int innerWidth_ = 0;
    int innerHeight_ = 0;
    QColor fill_;
    std::vector<QRect> damage_;
    bool damagedAll_ = false;
    QRect movedFrom_;
    FlushPath flushPath_ = FlushPath::ClippedPut;
    std::unique_ptr<X11RegionPut> clippedPut_;
    bool clippedPutTried_ = false;
    bool clippedPutFailed_ = false;
    // What clipped puts drew past the backing store, which has not seen it yet.
    QRect storeBehind_;
    int64_t earlierPutPixels_ = 0;  // of clipped puts made for an earlier window size
    int flushes_ = 0;
};

}  // namespace brisolo
