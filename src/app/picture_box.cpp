#include "app/picture_box.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// The picture a reveal ends with, as an image over its rows where they lie evenly apart and
// it covers the box's inner area; a null image otherwise.
QImage RevealedPicture(const Surface& picture, int width, int height, int innerWidth,
                       int innerHeight) {
    if (innerWidth <= 0 || innerHeight <= 0 || width < innerWidth || height < innerHeight ||
        picture.Width() < innerWidth || picture.Height() < innerHeight)
        return QImage();
    const auto* first = reinterpret_cast<const uchar*>(picture.Row(0));
    const qsizetype stride =
        innerHeight > 1 ? reinterpret_cast<const uchar*>(picture.Row(1)) - first : innerWidth * 4;
    if (stride < innerWidth * 4) return QImage();
    for (int y = 2; y < innerHeight; ++y)
        if (reinterpret_cast<const uchar*>(picture.Row(y)) != first + y * stride) return QImage();
    return QImage(first, innerWidth, innerHeight, stride, QImage::Format_RGB32);
}

}  // namespace

PictureBox::PictureBox(QWidget* parent, PresentRoute route, std::shared_ptr<FrameClock> frames)
    : QWidget(parent), route_(route), frames_(std::move(frames)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName("Picture2");
    setAccessibleName("Bild");
}

PictureBox::~PictureBox() = default;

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
    if (PicturePresenter* presenter = Presenter())
        presenter->NoteShownPast(QRect(0, 0, innerWidth_, innerHeight_));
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
    if (presenter_) presenter_->Settle();
}

void PictureBox::DrawWindowPastStore() {
    PicturePresenter* presenter = Presenter();
    // Qt paints such a window without its children: the window's paint draws the box's area
    // too, and must be asked for it.
    if (presenter && presenter->DrawWindowPastStore()) setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureBox::Redraw() {
    if (DrawnByWindow()) return parentWidget()->repaint(geometry());
    repaint();
}

void PictureBox::RedrawLater() {
    if (DrawnByWindow()) return parentWidget()->update(geometry());
    update();
}

bool PictureBox::DrawnByWindow() const {
    return presenter_ && presenter_->drawsWindow() && parentWidget() == window();
}

bool PictureBox::DrawOnWindow(const QRegion& area) {
    if (!DrawnByWindow()) return false;
    const QPoint offset = mapTo(window(), QPoint(0, 0));
    const QRegion box = isVisible() ? area & QRect(offset, size()) : QRegion();
    presenter_->Fill(area - box, fill_);
    if (!box.isEmpty()) {
        SettleScreen();
        NotePainted(box.translated(-offset));
        presenter_->Draw(Pixels(), box.translated(-offset), offset);
    }
    return true;
}

void PictureBox::NotePainted(const QRegion& area) {
    // A paint of the whole picture puts what SetPicture() changed on the screen already
    // (QRegion::contains() would answer for any overlap, and a corner is not the picture).
    if ((QRegion(0, 0, innerWidth_, innerHeight_) - area).isEmpty()) damagedAll_ = false;
    // Qt paints the box whole at its new place together with what it left behind.
    if ((QRegion(rect()) - area).isEmpty()) movedFrom_ = QRect();
}

QPaintEngine* PictureBox::paintEngine() const {
    return presenter_ && presenter_->drawsWindow() ? nullptr : QWidget::paintEngine();
}

PicturePresenter* PictureBox::Presenter() {
    if (!presenter_ && window()->windowHandle()) {
        presenter_ = std::make_unique<PicturePresenter>(*window(), route_, frames_);
        // Seen before the window's own handler, which flushes the backing store as it is.
        window()->windowHandle()->installEventFilter(this);
    }
    return presenter_.get();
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
    std::vector<PictureMove> shifts;
    shifts.swap(shifts_);
    const QRegion damage = TakeDamage();
    if (!isVisible() || !window()->isVisible()) return;
    ++flushes_;
    PicturePresenter* presenter = Presenter();
    if (!moved.isNull()) return RepaintMoved(moved);
    if (damage.isEmpty() && shifts.empty()) return;
    if (!presenter) return repaint(damage + MoveTargets(shifts));
    presenter->Step(Pixels(), damage, std::move(shifts), mapTo(window(), QPoint(0, 0)));
    // A way to the screen that failed gave the canvas back.
    if (canvasShared_ && !presenter->Shares(canvas_)) LeaveServerImage();
}

void PictureBox::RepaintMoved(const QRect& before) {
    if (presenter_) presenter_->Discard();
    SettleScreen();
    // The parent paints the background the box left; a window that does not draw the box
    // itself leaves it out, as Qt leaves an opaque child out of its parent's paint, and the
    // box paints itself whole at its new place.
    parentWidget()->repaint(before | geometry());
    if (!DrawnByWindow()) repaint();
}

void PictureBox::BeginSteps(const Surface& picture, int width, int height) {
    // A box moved since it was last painted is painted at its new place first: the reveal's
    // steps all reach the presenter, and at a fractional scale the old picture it takes from
    // the backing store stands where the box is.
    if (!movedFrom_.isNull() && isVisible() && window()->isVisible()) {
        const QRect before = movedFrom_;
        movedFrom_ = QRect();
        RepaintMoved(before);
    }
    if (PicturePresenter* presenter = Presenter())
        presenter->BeginFrames(Pixels(),
                               RevealedPicture(picture, width, height, innerWidth_, innerHeight_),
                               mapTo(window(), QPoint(0, 0)));
}

void PictureBox::EndSteps() {
    if (presenter_) presenter_->EndFrames(Pixels());
    if (canvasShared_ && presenter_ && !presenter_->Shares(canvas_)) LeaveServerImage();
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
    if (canvasShared_ || !handle || !handle->isExposed() || !isVisible() ||
        canvas_.format() != QImage::Format_RGB32 || !Presenter())
        return;
    // A canvas the puts send from where it lies needs no second home, nor its memory.
    if (canvas_.isDetached() && presenter_->SendsInPlace(canvas_)) return;
    const QPoint offset = mapTo(top, QPoint(0, 0));
    QImage home = presenter_->ShareImage(QRect(offset, canvas_.size()));
    if (home.isNull()) return;
    const auto bytes = static_cast<size_t>(canvas_.width()) * 4;
    for (int y = 0; y < canvas_.height(); ++y)
        std::memcpy(home.scanLine(y), canvas_.constScanLine(y), bytes);
    canvas_ = home;
    writable_ = nullptr;
    canvasShared_ = true;
}

bool PictureBox::eventFilter(QObject* watched, QEvent* event) {
    // The window's own handler flushes the backing store onto what the puts drew. A window
    // being hidden is told so by an expose event too, which still reads as exposed; its store
    // may have no buffer left then (Wayland's has none), and the next showing catches up.
    QWindow* handle = window()->windowHandle();
    if (event->type() == QEvent::Expose && presenter_ && handle && handle->isVisible())
        presenter_->CatchUpStore(Pixels(), mapTo(window(), QPoint(0, 0)));
    return QWidget::eventFilter(watched, event);
}

void PictureBox::showEvent(QShowEvent* event) {
    // A window being shown is not mapped yet: the server's first report of what covers it
    // comes with the map, and the way to the screen listens from now on.
    Presenter();
    QWidget::showEvent(event);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    // Qt flushes this paint after the puts sent so far.
    SettleScreen();
    NotePainted(event->region());
    QPainter p(this);
    PaintBoxArea(p, Pixels(), event->region(), QPoint(0, 0));
    if (presenter_) presenter_->Painted(Pixels(), event->region(), mapTo(window(), QPoint(0, 0)));
}

}  // namespace brisolo
