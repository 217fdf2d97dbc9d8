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
class X11Visibility;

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
        if (!writable_) TakeWritableCanvas();
        return reinterpret_cast<uint32_t*>(writable_ + y * stride_);
    }
    const uint32_t* Row(int y) const override {
        return reinterpret_cast<const uint32_t*>(canvas_.constScanLine(y));
    }
    void Damage(int x, int y, int w, int h) override { damage_.push_back(QRect(x, y, w, h)); }
    void Moved(int x, int y, int w, int h, int dx, int dy) override;
    void Flush() override;
    // On X, the canvas goes into the shared image the clipped puts send, at the box's place,
    // so that a step's put copies no pixel of its own.
    void ExpectScatteredSteps() override;

    // Set when the box moved or changed size since the last flush: the next flush then
    // repaints the area the box left as well.
    void NoteGeometryChange(const QRect& before);

    // Returns once the X server has drawn everything the box has flushed, so that Qt's
    // drawing and any other client's request come after it.
    void SettleScreen();

    int flushes() const { return flushes_; }
    // Whether the canvas lies in the image that clipped puts send, so that they copy nothing.
    bool canvasInServerImage() const { return canvasShared_; }
    // The pixels that flushes put on the screen by clipped image requests.
    int64_t clippedPutPixels() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A move within the canvas: `to` holds what was at `to` minus `delta`.
    struct Shift {
        QRect to;
        QPoint delta;
    };

    static QRegion Targets(const std::vector<Shift>& shifts);
    // Top to bottom, and left to right within a row.
    void SortByRow(std::vector<QRect>& rects);
    // Joins rectangles that touch within a row and tells whether the sorted rectangles are
    // a region's bands as they stand: apart, and of one height in each row. Where not, the
    // rectangles still cover what they covered.
    static bool FormBands(std::vector<QRect>& rects);
    // The step's rectangles as one region of the box, overlaps counted once.
    QRegion TakeDamage();
    void FlushToBackingStore(const QRegion& region, const std::vector<Shift>& shifts);
    // Puts the region on an X window by one clipped request, after having the server make
    // the moves; false where that cannot be.
    bool PutClipped(QWindow& handle, const QRegion& region, QPoint offset,
                    const std::vector<Shift>& shifts);
    // The clipped put for the window, made at the first need; none where it cannot be.
    X11RegionPut* ClippedPutFor(QWindow& handle);
    // The canvas takes its pixels out of the shared image into memory of its own.
    void LeaveServerImage();
    // Sets writable_ and stride_ to the canvas's own pixels, which then lie in padded rows.
    void TakeWritableCanvas();
    // The clipped put goes; a canvas in its image keeps its pixels and the memory stays.
    void RetireClippedPut();
    // Has the X server make the step's moves on the window; false where one cannot be made.
    bool MoveOnServer(const std::vector<Shift>& shifts, QPoint offset);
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
    std::vector<QRect> sorted_;        // SortByRow's room, kept between steps
    std::vector<uint32_t> rowStarts_;  // likewise
    std::vector<Shift> shifts_;        // the step's moves, in their order
    bool damagedAll_ = false;
    QRect movedFrom_;
    FlushPath flushPath_ = FlushPath::ClippedPut;
    std::unique_ptr<X11RegionPut> clippedPut_;
    // A put that went while a reveal may still hold rows of the canvas in its image.
    std::unique_ptr<X11RegionPut> retiredPut_;
    bool canvasShared_ = false;  // the canvas lies in clippedPut_'s image at canvasAt_
    QPoint canvasAt_;
    // Whether the window lies uncovered, so that the server can make the moves on it.
    std::unique_ptr<X11Visibility> visibility_;
    bool clippedPutTried_ = false;
    bool clippedPutFailed_ = false;
    // What clipped puts drew past the backing store, which has not seen it yet.
    QRect storeBehind_;
    int64_t earlierPutPixels_ = 0;  // of clipped puts made for an earlier window size
    int flushes_ = 0;
};

}  // namespace brisolo
