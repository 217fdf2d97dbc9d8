#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QBackingStore;
class QPainter;
class QWidget;
class QWindow;

namespace brisolo {

// A copy within a picture: `to` now holds what was at `to` minus `delta`.
struct PictureMove {
    QRect to;
    QPoint delta;
};

// The rectangles the moves wrote, as one region.
QRegion MoveTargets(const std::vector<PictureMove>& moves);

// What a picture box shows: its canvas, whose `inner` part is the picture, and `fill`
// beyond it.
struct BoxPixels {
    const QImage& canvas;
    QRect inner;
    QColor fill;
};

// Draws the box's part of `area` (box coordinates) at `offset`; the painter's device decides
// the device pixels per picture pixel.
void PaintBoxArea(QPainter& painter, const BoxPixels& box, const QRegion& area, QPoint offset);

// Copies `region` of a 32-bit canvas into `to` at `offset`, each pixel a square of k x k
// device pixels.
void CopyScaled(const QImage& canvas, const QRegion& region, QImage& to, QPoint offset, int k);

// Writes the box's part of `region` into the backing store, unflushed.
void WriteToBackingStore(QBackingStore& store, const BoxPixels& box, const QRegion& region,
                         QPoint offset);

// One window system's way of putting a picture box's pixels on its window past Qt's
// backing store: the adapters live in a folder of their system's name.
class PresentPath {
  public:
    virtual ~PresentPath() = default;
    virtual const char* Name() const = 0;
    // Puts `region` of the box (its coordinates) on the window at `offset`, after having the
    // window system make `moves` there. False where it cannot; the caller then draws through
    // the backing store.
    virtual bool Put(const BoxPixels& box, const QRegion& region, QPoint offset,
                     const std::vector<PictureMove>& moves) = 0;
    // Returns once the window system has done what was put, before Qt draws on the window.
    virtual void Settle() {}
    // Memory that puts send without a copy, for a canvas placed at `area` of the window; a
    // null image where there is none.
    virtual QImage ShareImage(const QRect& /*area*/) { return QImage(); }
    // Whether the canvas still lies in memory the puts send from.
    virtual bool Shares(const QImage& /*canvas*/) const { return false; }
    // Whether the puts send this canvas from where it lies already, without a copy.
    virtual bool SendsInPlace(const QImage& /*canvas*/) const { return false; }
    // The pixels put so far.
    virtual int64_t PixelsPut() const { return 0; }
    // Whether the path can draw all of the window by itself (puts and fills), so that the
    // window needs no backing store at all.
    virtual bool DrawsWholeWindow() { return false; }
    // Fills `area` of the window (its coordinates) with `colour`, in order with the puts.
    virtual bool Fill(const QRegion& /*area*/, const QColor& /*colour*/) { return false; }

    // Whether the window system says when it has shown a put (a compositor's frame
    // callbacks): the puts are then paced by FrameDone() rather than by the refresh rate.
    virtual bool HearsFrames() const { return false; }
    // Whether the last put is on the screen, so that the next may follow; never waits.
    virtual bool FrameDone() { return true; }
    // Whether the puts show above what Qt draws on the window (a surface of their own), so
    // that what Qt paints beneath must be put as well.
    virtual bool Covers() const { return false; }
    // Qt's backing store is current beneath the puts: from Qt's next commit of the window,
    // the store alone is seen.
    virtual void Withdraw() {}
    // At a fractional scale: the window in device pixels, an image that PutDevicePixels()
    // sends from and that may be written from now until then; a null image where there is
    // none.
    virtual QImage DeviceImage() { return QImage(); }
    // Puts `region` (the window's device pixels) of DeviceImage() on the window.
    virtual bool PutDevicePixels(const QRegion& /*region*/) { return false; }
};

// The screen's frames: when they begin, and how far apart.
class SmoothedReveal;

class FrameClock {
  public:
    virtual ~FrameClock() = default;
    virtual int64_t NowUs() = 0;
    // The time from one frame to the next; 0 where every step may be a frame of its own.
    virtual int64_t FrameUs() = 0;
};

// The frames of the screen a window is on, at its refresh rate.
std::shared_ptr<FrameClock> ScreenFrames(const QWidget& window);

// The way to the window: its window system's own where there is one (X11, Wayland), or the
// backing store alone (the fallback).
enum class PresentRoute { WindowSystem, BackingStore };

// Puts a picture box's steps on its window. While a reveal runs (between BeginFrames and
// EndFrames) what its steps changed goes out at most once per frame of the screen, as the
// union of everything changed since the last frame, and the final step as soon as it is
// drawn; a step's moves go to the window system only when the step has a frame to itself.
// Where a present takes more than half a frame, frames are left out so that presenting
// takes at most half of the reveal's time.
class PicturePresenter {
  public:
    // `window` is the box's top-level widget. The path is made for the window now.
    PicturePresenter(QWidget& window, PresentRoute route, std::shared_ptr<FrameClock> frames);
    // With a path of the caller's.
    PicturePresenter(QWidget& window, std::unique_ptr<PresentPath> path,
                     std::shared_ptr<FrameClock> frames);
    ~PicturePresenter();
    PicturePresenter(const PicturePresenter&) = delete;
    PicturePresenter& operator=(const PicturePresenter&) = delete;

    // The way the steps go: the path's name, or the backing store's.
    QString PathName() const;

    // A step drew `region` (box coordinates) and made `moves`; the box lies at `offset`.
    void Step(const BoxPixels& box, const QRegion& region, std::vector<PictureMove> moves,
              QPoint offset);
    // A reveal begins that ends with `incoming` (box coordinates; a null image where it is
    // not known), the box lying at `offset`. At a fractional scale its device pixels are then
    // each taken from the old or the new picture, each smoothed whole.
    void BeginFrames(const BoxPixels& box, const QImage& incoming, QPoint offset);
    // What the last steps changed goes out now.
    void EndFrames(const BoxPixels& box);
    // What waits for the next frame is dropped: the window is painted whole instead.
    void Discard();

    // Returns once the window system has done what was put, before Qt draws on the window.
    void Settle();

    // From now on the path draws the whole window and Qt paints none of it into the window's
    // backing store, whose memory is then never touched: the window's widgets draw in their
    // paint events by Draw() and Fill(). False where the path cannot; a path that fails later
    // gives the window back to the backing store, which then paints it whole.
    bool DrawWindowPastStore();
    bool drawsWindow() const { return drawsWindow_; }
    // Draws `area` (box coordinates) of the box at `offset`: the picture and the fill around it.
    void Draw(const BoxPixels& box, const QRegion& area, QPoint offset);
    // Fills `area` of the window with `colour`.
    void Fill(const QRegion& area, const QColor& colour);

    // The pixels in `area` (box coordinates) went to the window past the backing store.
    void NoteShownPast(const QRect& area) {
        if (!drawsWindow_) storeBehind_ |= area;
    }
    // The window system asks for the window's pixels: the backing store catches up first.
    void CatchUpStore(const BoxPixels& box, QPoint offset);
    // Qt painted `area` of the box (its coordinates) into the backing store.
    void Painted(const BoxPixels& box, const QRegion& area, QPoint offset);

    QImage ShareImage(const QRect& area) { return path_ ? path_->ShareImage(area) : QImage(); }
    bool Shares(const QImage& canvas) const { return path_ && path_->Shares(canvas); }
    bool SendsInPlace(const QImage& canvas) const { return path_ && path_->SendsInPlace(canvas); }
    int64_t pixelsPut() const { return path_ ? path_->PixelsPut() : 0; }
    // What went to the window: one per frame.
    int presents() const { return presents_; }

  private:
    void Present(const BoxPixels& box, const QRegion& region, const std::vector<PictureMove>& moves,
                 QPoint offset);
    void PresentPending(const BoxPixels& box);
    // Writes what puts drew past the backing store into it.
    void WriteBehind(QBackingStore& store, const BoxPixels& box, QPoint offset);
    // The path failed while it drew the window: the backing store paints all of it again.
    void GiveWindowToStore();
    // Puts the device pixels of `region` from the two smoothed pictures; false where it
    // cannot.
    bool PresentSmoothed(QBackingStore& store, const BoxPixels& box, const QRegion& region);
    void DropSmoothed();

    QWidget& window_;
    std::unique_ptr<PresentPath> path_;
    std::shared_ptr<FrameClock> frames_;
    bool paced_ = false;
    int64_t frameUs_ = 0;        // taken when a reveal begins
    int64_t lastFrame_ = -1;     // the frame the last present went out in
    int64_t nextPresentUs_ = 0;  // after a slow present, none before this time
    QRegion pending_;
    std::vector<PictureMove> pendingMoves_;
    bool anyPending_ = false;
    QPoint pendingAt_;
    // What puts drew past the backing store, which has not seen it yet.
    QRegion storeBehind_;
    bool drawsWindow_ = false;
    // The reveal under way at a fractional scale; the backing store holds its old picture.
    std::unique_ptr<SmoothedReveal> smoothed_;
    int presents_ = 0;
};

}  // namespace brisolo
