#include "app/picture_box.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/x11_region_put.h"

namespace brisolo {

namespace {

// An image of 32-bit pixels whose rows lie RowBytesFor() apart, in memory of its own.
QImage PaddedImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0) return QImage();
    const size_t stride = RowBytesFor(width);
    void* memory = std::malloc(stride * static_cast<size_t>(height));
    if (!memory) return QImage(width, height, format);
    return QImage(
        static_cast<uchar*>(memory), width, height, static_cast<qsizetype>(stride), format,
        [](void* pixels) { std::free(pixels); }, memory);
}

// The pixels of a 32-bit image in a padded image of their own.
QImage PaddedCopy(const QImage& from) {
    QImage to = PaddedImage(from.width(), from.height(), from.format());
    if (to.isNull()) return from.copy();
    const auto bytes = static_cast<size_t>(from.width()) * 4;
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), bytes);
    return to;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName("Picture2");
    setAccessibleName("Bild");
}

PictureBox::~PictureBox() = default;

int64_t PictureBox::clippedPutPixels() const {
    return earlierPutPixels_ + (clippedPut_ ? clippedPut_->pixelsPut() : 0);
}

void PictureBox::SetPicture(const QImage& picture) {
    canvas_ = picture;  // shared until a reveal draws on it
    writable_ = nullptr;
    canvasShared_ = false;
    innerWidth_ = canvas_.width();
    innerHeight_ = canvas_.height();
    damage_.clear();
    damagedAll_ = true;
}

void PictureBox::SetShownPicture(const QImage& picture) {
    // The picture came on Qt's connection.
    SettleScreen();
    SetPicture(picture);
    damagedAll_ = false;
    storeBehind_ = QRect(0, 0, innerWidth_, innerHeight_);
    // Seen before the window's own handler, which flushes the backing store as it is; a
    // second install only moves the filter to the front.
    if (QWindow* handle = window()->windowHandle()) handle->installEventFilter(this);
}

void PictureBox::SetInnerSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == innerWidth_ && height == innerHeight_) return;
    if (width > canvas_.width() || height > canvas_.height()) {
        QImage grown = PaddedImage(std::max(width, canvas_.width()),
                                   std::max(height, canvas_.height()), QImage::Format_RGB32);
        grown.fill(fill_);
        if (!canvas_.isNull()) {
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QPoint(0, 0), canvas_.copy(0, 0, innerWidth_, innerHeight_));
        }
        canvas_ = grown;
        writable_ = nullptr;
        canvasShared_ = false;
    } else if (width > innerWidth_ || height > innerHeight_) {
        // Canvas beyond the old inner size holds stale pixels from before a narrowing.
        writable_ = nullptr;  // the painter may detach the canvas
        QPainter p(&canvas_);
        if (width > innerWidth_) p.fillRect(innerWidth_, 0, width - innerWidth_, height, fill_);
        if (height > innerHeight_) p.fillRect(0, innerHeight_, width, height - innerHeight_, fill_);
    }
    innerWidth_ = width;
    innerHeight_ = height;
}

void PictureBox::NoteGeometryChange(const QRect& before) { movedFrom_ |= before; }

void PictureBox::SettleScreen() {
    if (clippedPut_) clippedPut_->YieldToQt();
    if (retiredPut_) retiredPut_->YieldToQt();
}

void PictureBox::Moved(int x, int y, int w, int h, int dx, int dy) {
    const QRect to(x, y, w, h);
    if (damagedAll_ || to.isEmpty()) return;
    // What the step drew before the move went along with it, and the screen has not seen
    // it yet: it is put where it landed.
    const QRect from = to.translated(-dx, -dy);
    const size_t drawn = damage_.size();
    for (size_t i = 0; i < drawn; ++i) {
        const QRect carried = (damage_[i] & from).translated(dx, dy);
        if (!carried.isEmpty()) damage_.push_back(carried);
    }
    shifts_.push_back({to, QPoint(dx, dy)});
}

QRegion PictureBox::Targets(const std::vector<Shift>& shifts) {
    QRegion region;
    for (const Shift& shift : shifts) region += shift.to;
    return region;
}

void PictureBox::SortByRow(std::vector<QRect>& rects) {
    const auto before = [](const QRect& a, const QRect& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    };
    const int rows = innerHeight_;
    // A dissolve round brings a block for every column at random heights: counted out by
    // their top row, in the order they came, they are sorted in a pass where a comparing
    // sort of a thousand rectangles costs a tenth of the round.
    if (rects.size() < 64 || rows <= 0 || rows > 16 * static_cast<int>(rects.size())) {
        std::sort(rects.begin(), rects.end(), before);
        return;
    }
    rowStarts_.assign(static_cast<size_t>(rows) + 1, 0);
    for (const QRect& r : rects) {
        if (r.y() < 0 || r.y() >= rows) {
            std::sort(rects.begin(), rects.end(), before);
            return;
        }
        ++rowStarts_[static_cast<size_t>(r.y()) + 1];
    }
    for (int y = 0; y < rows; ++y) rowStarts_[y + 1] += rowStarts_[y];
    sorted_.resize(rects.size());
    for (const QRect& r : rects) sorted_[rowStarts_[static_cast<size_t>(r.y())]++] = r;
    // Within a row they came left to right, unless an effect drew them otherwise.
    for (auto first = sorted_.begin(); first != sorted_.end();) {
        const auto last =
            std::find_if(first, sorted_.end(), [&](const QRect& r) { return r.y() != first->y(); });
        if (!std::is_sorted(first, last, before)) std::sort(first, last, before);
        first = last;
    }
    rects.swap(sorted_);
}

bool PictureBox::FormBands(std::vector<QRect>& rects) {
    size_t kept = 0;
    for (const QRect& r : rects) {
        if (r.isEmpty()) continue;
        if (kept > 0) {
            QRect& last = rects[kept - 1];
            const bool sameBand = r.top() == last.top() && r.height() == last.height();
            if (sameBand && r.left() == last.right() + 1) {
                last.setRight(r.right());
                continue;
            }
            // An overlap, or rows of different heights: QRegion sorts them out.
            if (!(r.top() > last.bottom() || (sameBand && r.left() > last.right() + 1)))
                return false;
        }
        rects[kept++] = r;
    }
    rects.resize(kept);
    return true;
}

QRegion PictureBox::TakeDamage() {
    QRegion region;
    if (damagedAll_) {
        region = QRect(0, 0, innerWidth_, innerHeight_);
    } else {
        // Top to bottom and left to right, each rectangle mostly joins the region's last
        // band, which QRegion appends without rebuilding what it holds.
        SortByRow(damage_);
        if (FormBands(damage_))
            region.setRects(damage_.data(), static_cast<int>(damage_.size()));
        else
            for (const QRect& r : damage_) region += r;
    }
    damage_.clear();
    damagedAll_ = false;
    return region;
}

void PictureBox::Flush() {
    const QRect moved = movedFrom_;
    movedFrom_ = QRect();
    std::vector<Shift> shifts;
    shifts.swap(shifts_);
    const QRegion damage = TakeDamage();
    if (!isVisible() || !window()->isVisible()) return;
    ++flushes_;
    if (!moved.isNull()) {
        // The box moved: the parent paints the uncovered background and the box together.
        SettleScreen();
        parentWidget()->repaint(moved | geometry());
        return;
    }
    if (damage.isEmpty() && shifts.empty()) return;
    if (flushPath_ == FlushPath::Repaint)
        repaint(damage + Targets(shifts));
    else
        FlushToBackingStore(damage, shifts);
}

void PictureBox::FlushToBackingStore(const QRegion& region, const std::vector<Shift>& shifts) {
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    QBackingStore* store = top->backingStore();
    // Until the window is on the screen its first paint shows the canvas anyway.
    if (!handle || !handle->isExposed() || !store) return repaint(region + Targets(shifts));
    const QPoint offset = mapTo(top, QPoint(0, 0));
    if (flushPath_ == FlushPath::ClippedPut && PutClipped(*handle, region, offset, shifts)) {
        // The backing store catches up only when the window system asks for its pixels.
        storeBehind_ |= region.boundingRect() | Targets(shifts).boundingRect();
        // The next step draws into the image the server is reading.
        if (canvasShared_) clippedPut_->WaitUntilRead();
        return;
    }
    // Moves the server may have made already are drawn over with the canvas's pixels.
    SettleScreen();
    const QRegion all = region + Targets(shifts);
    WriteToStore(all, offset);
    store->flush(all.translated(offset), handle);
}

bool PictureBox::MoveOnServer(const std::vector<Shift>& shifts, QPoint offset) {
    const QRect inner(0, 0, innerWidth_, innerHeight_);
    for (const Shift& shift : shifts)
        if (!inner.contains(shift.to) || !inner.contains(shift.to.translated(-shift.delta)) ||
            !clippedPut_->Move(shift.to, shift.delta, offset))
            return false;
    return true;
}

bool PictureBox::PutClipped(QWindow& handle, const QRegion& region, QPoint offset,
                            const std::vector<Shift>& shifts) {
    if (devicePixelRatioF() != 1.0 || canvas_.depth() != 32 ||
        !QRect(0, 0, innerWidth_, innerHeight_).contains(region.boundingRect()))
        return false;
    // A canvas in the shared image is put from where it lies; a box that moved since
    // would copy the image onto itself.
    if (canvasShared_ && offset != canvasAt_) return false;
    const bool movable = !shifts.empty() && visibility_ && visibility_->uncovered();
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ClippedPutFor(handle)) return false;
        // A second image has not seen the moves the first may have made: it, and a window
        // that may be covered, is sent the moved pixels themselves.
        if (attempt == 0 && movable
                ? MoveOnServer(shifts, offset) && clippedPut_->Put(canvas_, region, offset)
                : clippedPut_->Put(canvas_, region + Targets(shifts), offset))
            return true;
        RetireClippedPut();
    }
    return false;
}

X11RegionPut* PictureBox::ClippedPutFor(QWindow& handle) {
    if (!clippedPutTried_) {
        clippedPutTried_ = true;
        // Seen before the window's own handler, which flushes the backing store as it is.
        handle.installEventFilter(this);
    }
    // A window without the clipped put never gets one; one that outgrew it gets a new one.
    if (clippedPutFailed_) return nullptr;
    if (!clippedPut_) clippedPut_ = X11RegionPut::ForWindow(handle);
    if (!clippedPut_) clippedPutFailed_ = true;
    return clippedPut_.get();
}

void PictureBox::RetireClippedPut() {
    clippedPut_->YieldToQt();
    earlierPutPixels_ += clippedPut_->pixelsPut();
    if (canvasShared_) {
        LeaveServerImage();
        // A reveal under way still writes to the rows it looked up.
        retiredPut_ = std::move(clippedPut_);
    }
    clippedPut_.reset();
}

void PictureBox::TakeWritableCanvas() {
    // A reveal's first write. A canvas still shared with the picture it came from would be
    // copied by QImage with rows packed end to end: the copy is ours, with padded rows.
    if (!canvasShared_ && canvas_.depth() == 32 &&
        (!canvas_.isDetached() ||
         static_cast<size_t>(canvas_.bytesPerLine()) != RowBytesFor(canvas_.width())))
        canvas_ = PaddedCopy(canvas_);
    writable_ = reinterpret_cast<uint8_t*>(canvas_.bits());
    stride_ = canvas_.bytesPerLine();
}

void PictureBox::LeaveServerImage() {
    canvas_ = PaddedCopy(canvas_);
    writable_ = nullptr;
    canvasShared_ = false;
}

void PictureBox::ExpectScatteredSteps() {
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    if (canvasShared_ || flushPath_ != FlushPath::ClippedPut || !handle || !handle->isExposed() ||
        !isVisible() || devicePixelRatioF() != 1.0 || canvas_.format() != QImage::Format_RGB32 ||
        !ClippedPutFor(*handle))
        return;
    const QPoint offset = mapTo(top, QPoint(0, 0));
    QImage home = clippedPut_->ImageAt(QRect(offset, canvas_.size()));
    if (home.isNull()) return;
    clippedPut_->WaitUntilRead();
    const auto bytes = static_cast<size_t>(canvas_.width()) * 4;
    for (int y = 0; y < canvas_.height(); ++y)
        std::memcpy(home.scanLine(y), canvas_.constScanLine(y), bytes);
    canvas_ = home;
    writable_ = nullptr;
    canvasAt_ = offset;
    canvasShared_ = true;
}

bool PictureBox::eventFilter(QObject* watched, QEvent* event) {
    // The window's own handler flushes the backing store onto what the puts drew.
    if (event->type() == QEvent::Expose) SettleScreen();
    if (event->type() == QEvent::Expose && !storeBehind_.isEmpty() && window()->windowHandle()) {
        WriteToStore(storeBehind_ & QRect(0, 0, innerWidth_, innerHeight_),
                     mapTo(window(), QPoint(0, 0)));
        storeBehind_ = QRect();
    }
    return QWidget::eventFilter(watched, event);
}

void PictureBox::WriteToStore(const QRegion& region, QPoint offset) {
    QBackingStore* store = window()->backingStore();
    if (!store || region.isEmpty()) return;
    // Begun on exactly what is written: a store whose pixels carry alpha (Wayland's) clears
    // the whole begun region, and what is not written over then shows as a hole.
    const QRegion inWindow = region.translated(offset);
    store->beginPaint(inWindow);
    QPaintDevice* device = store->paintDevice();
    auto* image = dynamic_cast<QImage*>(device);
    // One device pixel per picture pixel and the same pixel layout: a step's many small
    // rectangles go row by row, without a painter's set-up for each of them.
    if (image && image->devicePixelRatio() == 1.0 && canvas_.depth() == 32 &&
        (image->format() == QImage::Format_RGB32 ||
         image->format() == QImage::Format_ARGB32_Premultiplied) &&
        QRect(0, 0, innerWidth_, innerHeight_).contains(region.boundingRect()) &&
        image->rect().contains(inWindow.boundingRect())) {
        for (const QRect& r : region) {
            const size_t bytes = static_cast<size_t>(r.width()) * sizeof(uint32_t);
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(image->scanLine(y + offset.y()) + (r.x() + offset.x()) * 4,
                            canvas_.constScanLine(y) + r.x() * 4, bytes);
        }
    } else if (device) {
        QPainter p(device);
        p.setClipRegion(inWindow);
        PaintArea(p, region, offset);
    }
    store->endPaint();
}

void PictureBox::PaintArea(QPainter& p, const QRegion& area, const QPoint& offset) const {
    const double ratio = p.device()->devicePixelRatioF();
    // A picture pixel covers ratio x ratio device pixels: at whole ratios each becomes a
    // sharp square, at fractional ones smoothing keeps the squares from varying in size.
    p.setRenderHint(QPainter::SmoothPixmapTransform, ratio != std::floor(ratio));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect inner(0, 0, innerWidth_, innerHeight_);
    for (const QRect& r : area) {
        const QRect shown = canvas_.isNull() ? QRect() : r & inner;
        if (!shown.isEmpty()) p.drawImage(shown.translated(offset), canvas_, shown);
        // The rest of the rectangle lies outside the picture: the show's background.
        if (shown != r)
            for (const QRect& rest : QRegion(r) - QRegion(shown))
                p.fillRect(rest.translated(offset), fill_);
    }
}

void PictureBox::showEvent(QShowEvent* event) {
    // A window being shown is not mapped yet: the server's first report comes with the map.
    if (!visibility_ && window()->windowHandle())
        visibility_ = X11Visibility::Watch(*window()->windowHandle());
    QWidget::showEvent(event);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    // Qt flushes this paint after the puts sent so far.
    SettleScreen();
    // A paint of the whole picture puts what SetPicture() changed on the screen already.
    if (event->region().contains(QRect(0, 0, innerWidth_, innerHeight_))) damagedAll_ = false;
    QPainter p(this);
    PaintArea(p, event->region(), QPoint(0, 0));
}

}  // namespace brisolo
