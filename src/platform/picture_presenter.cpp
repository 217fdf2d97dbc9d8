#include "platform/picture_presenter.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/logging.h"
#include "platform/smoothed_reveal.h"
#include "platform/wayland/wayland_present_path.h"
#include "platform/x11/x11_present_path.h"

namespace brisolo {

namespace {

// Refresh rates a screen may report that no screen has (0 from a server without modes).
constexpr double kUsualRefreshHz = 60.0;

class SteadyScreenFrames final : public FrameClock {
  public:
    explicit SteadyScreenFrames(const QWidget& window) : window_(window) {}
    int64_t NowUs() override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    int64_t FrameUs() override {
        // Read each reveal anew: the window may have gone to another monitor.
        const QScreen* screen = window_.screen();
        double hz = screen ? screen->refreshRate() : 0;
        if (!(hz >= 20 && hz <= 1000)) hz = kUsualRefreshHz;
        return static_cast<int64_t>(std::llround(1e6 / hz));
    }

  private:
    const QWidget& window_;
};

// Logged once: every show window takes the same way.
void LogPathOnce(const QString& name) {
    static bool logged = false;
    if (logged) return;
    logged = true;
    qCDebug(lcShow).noquote() << "reveals reach the screen by" << name;
}

bool FractionalScale(const QWindow& window) {
    const double ratio = window.devicePixelRatio();
    return ratio != std::floor(ratio);
}

// At a fractional scale a device pixel on a rectangle's edge is smoothed from picture pixels
// on both sides: drawn when only one side had changed, it would keep the other side's old
// pixel until the picture is drawn whole. The pixels around the rectangles are drawn again
// with them.
QRegion WithNeighbours(const QRegion& region, const QRect& inner) {
    // Widened, then heightened: four unions of whole regions, where growing a dissolve's
    // thousands of blocks one by one would rebuild the region at each.
    const QRegion wide = region + region.translated(1, 0) + region.translated(-1, 0);
    return (wide + wide.translated(0, 1) + wide.translated(0, -1)) & inner;
}

// What a flush tells the window system. Each rectangle is a request: an image request on X,
// a damage request on Wayland, whose connection a dissolve's thousand blocks overrun while the
// compositor is busy with the frame before, and the connection breaks. The store's pixels are
// current everywhere (Present() has it catch up first), so a frame of many rectangles is
// flushed as the one rectangle around them.
QRegion FlushedRegion(const QRegion& written) {
    constexpr int kMostRectangles = 16;
    if (written.rectCount() <= kMostRectangles) return written;
    return written.boundingRect();
}

bool ClearsBegunRegion() {
    static const bool clears = QGuiApplication::platformName().startsWith("wayland");
    return clears;
}

bool WritesOverClearing(const QBackingStore& store) {
    const QWindow* window = store.window();
    return window && ClearsBegunRegion() && !FractionalScale(*window);
}

// Writes `count` pixels as squares of k x k device pixels from `out` on, rows `stride` bytes
// apart.
void CopyRowScaled(const uint32_t* from, int count, uint32_t* out, qsizetype stride, int k) {
    if (k == 1) {
        // A dissolve's blocks are a pixel or two wide: a call for each would cost more.
        if (count <= 8)
            for (int i = 0; i < count; ++i) out[i] = from[i];
        else
            std::memcpy(out, from, static_cast<size_t>(count) * sizeof(uint32_t));
        return;
    }
    uint32_t* first = out;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < k; ++j) *out++ = from[i];
    const size_t bytes = static_cast<size_t>(count) * k * sizeof(uint32_t);
    auto* row = reinterpret_cast<uchar*>(first);
    for (int r = 1; r < k; ++r) std::memcpy(row + r * stride, first, bytes);
}

}  // namespace

QRegion MoveTargets(const std::vector<PictureMove>& moves) {
    QRegion region;
    for (const PictureMove& move : moves) region += move.to;
    return region;
}

std::shared_ptr<FrameClock> ScreenFrames(const QWidget& window) {
    return std::make_shared<SteadyScreenFrames>(window);
}

void PaintBoxArea(QPainter& p, const BoxPixels& box, const QRegion& area, QPoint offset) {
    const double ratio = p.device()->devicePixelRatioF();
    // A picture pixel covers ratio x ratio device pixels: at whole ratios each becomes a
    // sharp square, at fractional ones smoothing keeps the squares from varying in size.
    p.setRenderHint(QPainter::SmoothPixmapTransform, ratio != std::floor(ratio));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : area) {
        const QRect shown = box.canvas.isNull() ? QRect() : r & box.inner;
        if (!shown.isEmpty()) p.drawImage(shown.translated(offset), box.canvas, shown);
        // The rest of the rectangle lies outside the picture: the show's background.
        if (shown != r)
            for (const QRect& rest : QRegion(r) - QRegion(shown))
                p.fillRect(rest.translated(offset), box.fill);
    }
}

void CopyScaled(const QImage& canvas, const QRegion& region, QImage& to, QPoint offset, int k) {
    // Rows by address: scanLine() checks for sharing at every call, and a dissolve's frame
    // has tens of thousands of them.
    const uchar* from = canvas.constBits();
    const qsizetype fromStride = canvas.bytesPerLine();
    uchar* bits = to.bits();
    const qsizetype stride = to.bytesPerLine();
    for (const QRect& r : region)
        for (int y = r.top(); y <= r.bottom(); ++y)
            CopyRowScaled(reinterpret_cast<const uint32_t*>(from + y * fromStride) + r.x(),
                          r.width(),
                          reinterpret_cast<uint32_t*>(bits + (y + offset.y()) * k * stride) +
                              (r.x() + offset.x()) * k,
                          stride, k);
}

void WriteToBackingStore(QBackingStore& store, const BoxPixels& box, const QRegion& region,
                         QPoint offset) {
    if (region.isEmpty()) return;
    // A store whose pixels carry alpha (Wayland's) clears the whole begun region, and what is
    // not written over then shows as a hole. At a whole scale every pixel of the region is
    // written over with the source's own pixels, so Wayland's clearing of a dissolve's
    // thousands of blocks, one painter fill each, is skipped: nothing is begun there but the
    // buffer. Other stores are begun on exactly what is written.
    const QRegion inWindow = region.translated(offset);
    store.beginPaint(WritesOverClearing(store) ? QRegion() : inWindow);
    QPaintDevice* device = store.paintDevice();
    auto* image = dynamic_cast<QImage*>(device);
    const QImage& canvas = box.canvas;
    // A whole number of device pixels per picture pixel and the same pixel layout: a step's
    // many small rectangles go row by row, each pixel a square of device pixels, without a
    // painter's set-up for each of them (that set-up made a dissolve at scale 2 twice as
    // slow as its schedule).
    const double ratio = image ? image->devicePixelRatio() : 0;
    const int k = static_cast<int>(ratio);
    if (image && k >= 1 && k <= 4 && ratio == k && canvas.depth() == 32 &&
        (image->format() == QImage::Format_RGB32 ||
         image->format() == QImage::Format_ARGB32_Premultiplied) &&
        box.inner.contains(region.boundingRect()) &&
        image->rect().contains(
            QRect(inWindow.boundingRect().topLeft() * k, inWindow.boundingRect().size() * k))) {
        CopyScaled(canvas, region, *image, offset, k);
    } else if (device) {
        QPainter p(device);
        p.setClipRegion(inWindow);
        PaintBoxArea(p, box, region, offset);
    }
    store.endPaint();
}

namespace {

std::unique_ptr<PresentPath> WindowSystemPathFor(QWindow& window) {
    if (auto x11 = X11PresentPathFor(window)) return x11;
    return WaylandPresentPathFor(window);
}

}  // namespace

PicturePresenter::PicturePresenter(QWidget& window, PresentRoute route,
                                   std::shared_ptr<FrameClock> frames)
    : PicturePresenter(window,
                       route == PresentRoute::WindowSystem && window.windowHandle()
                           ? WindowSystemPathFor(*window.windowHandle())
                           : nullptr,
                       std::move(frames)) {}

PicturePresenter::PicturePresenter(QWidget& window, std::unique_ptr<PresentPath> path,
                                   std::shared_ptr<FrameClock> frames)
    : window_(window), path_(std::move(path)), frames_(std::move(frames)) {
    if (!frames_) frames_ = ScreenFrames(window);
    LogPathOnce(PathName());
}

PicturePresenter::~PicturePresenter() = default;

QString PicturePresenter::PathName() const {
    if (path_) return QString::fromUtf8(path_->Name());
    return QString("%1: Qt's backing store, flushed once a frame")
        .arg(QGuiApplication::platformName());
}

void PicturePresenter::Settle() {
    if (path_) path_->Settle();
}

void PicturePresenter::BeginFrames(const BoxPixels& box, const QImage& incoming, QPoint offset) {
    Discard();
    DropSmoothed();
    QWindow* handle = window_.windowHandle();
    QBackingStore* store = window_.backingStore();
    if (path_ && handle && handle->isExposed() && store && FractionalScale(*handle) &&
        !incoming.isNull() && incoming.rect().contains(box.inner) &&
        !path_->DeviceImage().isNull()) {
        // The old picture's device pixels come from the backing store: it must hold the
        // picture as drawn whole.
        CatchUpStore(box, offset);
        smoothed_ = std::make_unique<SmoothedReveal>(incoming, box.inner, offset,
                                                     handle->devicePixelRatio());
    }
    frameUs_ = frames_->FrameUs();
    paced_ = frameUs_ > 0;
    lastFrame_ = -1;
    nextPresentUs_ = 0;
}

void PicturePresenter::EndFrames(const BoxPixels& box) {
    paced_ = false;
    // The final step goes at once, even into a frame that had a present: the screen shows
    // the later one, and the reveal ends on time rather than at the next frame.
    PresentPending(box);
    // Its smoothed picture is the window's now, and the memory goes.
    DropSmoothed();
}

void PicturePresenter::DropSmoothed() { smoothed_.reset(); }

void PicturePresenter::Discard() {
    pending_ = QRegion();
    pendingMoves_.clear();
    anyPending_ = false;
}

void PicturePresenter::Step(const BoxPixels& box, const QRegion& region,
                            std::vector<PictureMove> moves, QPoint offset) {
    if (region.isEmpty() && moves.empty()) return;
    if (smoothed_ && offset != smoothed_->offset()) DropSmoothed();
    if (smoothed_) smoothed_->Follow(region, moves);
    if (!paced_) return Present(box, region, moves, offset);
    if (anyPending_ && offset != pendingAt_) PresentPending(box);
    if (anyPending_) {
        // A second step in the frame: the window system would move pixels the frame before
        // did not show, so the moves go as the pixels they wrote.
        pending_ += region;
        pending_ += MoveTargets(pendingMoves_);
        pending_ += MoveTargets(moves);
        pendingMoves_.clear();
    } else {
        pending_ = region;
        pendingMoves_ = std::move(moves);
        pendingAt_ = offset;
        anyPending_ = true;
    }
    const int64_t now = frames_->NowUs();
    const int64_t frame = now / frameUs_;
    // A present that takes longer than a frame (a 4K screen's whole picture) would hold up
    // the steps: the next waits until the steps have had as long as the present took.
    if (now < nextPresentUs_) return;
    // A window system that says when the last frame is on the screen paces by that.
    if (path_ && path_->HearsFrames() ? !path_->FrameDone() : frame == lastFrame_) return;
    // The first frames wait until the new picture is smoothed; the steps go on.
    if (smoothed_ && !smoothed_->Ready()) return;
    PresentPending(box);
    lastFrame_ = frame;
    const int64_t took = frames_->NowUs() - now;
    nextPresentUs_ = took > frameUs_ / 2 ? now + 2 * took : 0;
}

void PicturePresenter::PresentPending(const BoxPixels& box) {
    if (!anyPending_) return;
    const QRegion region = std::move(pending_);
    const std::vector<PictureMove> moves = std::move(pendingMoves_);
    Discard();
    Present(box, region, moves, pendingAt_);
}

void PicturePresenter::Present(const BoxPixels& box, const QRegion& region,
                               const std::vector<PictureMove>& moves, QPoint offset) {
    ++presents_;
    QWindow* handle = window_.windowHandle();
    QBackingStore* store = window_.backingStore();
    const QRegion all = region + MoveTargets(moves);
    // Until the window is on the screen its first paint shows the canvas anyway.
    if (!handle || !handle->isExposed() || !store) return window_.repaint(all.translated(offset));
    if (smoothed_ && PresentSmoothed(*store, box, all)) {
        storeBehind_ |= all.boundingRect();
        return;
    }
    DropSmoothed();
    if (path_ && path_->Put(box, region, offset, moves)) {
        // The backing store catches up only when the window system asks for its pixels.
        if (!drawsWindow_) storeBehind_ |= all.boundingRect();
        return;
    }
    if (drawsWindow_) GiveWindowToStore();
    // Moves the window system may have made already are drawn over with the canvas's pixels.
    Settle();
    WriteBehind(*store, box, offset);
    const QRegion written = FractionalScale(*handle) ? WithNeighbours(all, box.inner) : all;
    WriteToBackingStore(*store, box, written, offset);
    store->flush(FlushedRegion(written).translated(offset), handle);
}

bool PicturePresenter::DrawWindowPastStore() {
    if (drawsWindow_) return true;
    if (!path_ || !path_->DrawsWholeWindow()) return false;
    drawsWindow_ = true;
    storeBehind_ = QRegion();
    // Qt sends such a window's paint events without a painter of its own, and its widgets
    // draw by the path.
    window_.setAttribute(Qt::WA_PaintOnScreen);
    return true;
}

void PicturePresenter::GiveWindowToStore() {
    drawsWindow_ = false;
    window_.setAttribute(Qt::WA_PaintOnScreen, false);
    // Later: a failure is met inside a paint event, or inside a reveal, whose next steps go
    // through the store.
    window_.update();
}

void PicturePresenter::Draw(const BoxPixels& box, const QRegion& area, QPoint offset) {
    if (!drawsWindow_) return;
    const QRegion inside = area & box.inner;
    if ((!inside.isEmpty() && !path_->Put(box, inside, offset, {})) ||
        !path_->Fill((area - inside).translated(offset), box.fill))
        GiveWindowToStore();
}

void PicturePresenter::Fill(const QRegion& area, const QColor& colour) {
    if (drawsWindow_ && !path_->Fill(area, colour)) GiveWindowToStore();
}

bool PicturePresenter::PresentSmoothed(QBackingStore& store, const BoxPixels& box,
                                       const QRegion& region) {
    smoothed_->Wait();
    const auto* old = dynamic_cast<const QImage*>(store.paintDevice());
    if (!old) return false;
    QImage shown = path_->DeviceImage();
    return !shown.isNull() && smoothed_->Compose(region, box.canvas, *old, shown) &&
           path_->PutDevicePixels(smoothed_->DevicePixels(region));
}

void PicturePresenter::CatchUpStore(const BoxPixels& box, QPoint offset) {
    Settle();
    if (drawsWindow_) return;
    if (QBackingStore* store = window_.backingStore()) WriteBehind(*store, box, offset);
}

void PicturePresenter::Painted(const BoxPixels& box, const QRegion& area, QPoint offset) {
    storeBehind_ -= area;
    // The old picture's pixels in the store are gone.
    DropSmoothed();
    if (!path_ || !path_->Covers()) return;
    if (storeBehind_.isEmpty()) return path_->Withdraw();
    // What Qt painted lies beneath the path's surface, which shows it too.
    if (path_->Put(box, area & box.inner, offset, {})) return;
    path_->Withdraw();
    window_.update(QRect(offset, box.inner.size()));
}

void PicturePresenter::WriteBehind(QBackingStore& store, const BoxPixels& box, QPoint offset) {
    if (!storeBehind_.isEmpty()) {
        WriteToBackingStore(store, box, QRegion(storeBehind_.boundingRect()) & box.inner, offset);
        storeBehind_ = QRegion();
    }
    // The store is current: a path that shows above it leaves the window to it.
    if (path_ && path_->Covers()) path_->Withdraw();
}

}  // namespace brisolo
