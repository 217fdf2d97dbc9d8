#include "app/picture_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace brisolo {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName("Picture2");
    setAccessibleName("Bild");
}

void PictureBox::SetPicture(const QImage& picture) {
    canvas_ = picture;  // shared until a reveal draws on it
    innerWidth_ = canvas_.width();
    innerHeight_ = canvas_.height();
    damage_ = QRect(0, 0, innerWidth_, innerHeight_);
}

void PictureBox::SetInnerSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == innerWidth_ && height == innerHeight_) return;
    if (width > canvas_.width() || height > canvas_.height()) {
        QImage grown(std::max(width, canvas_.width()), std::max(height, canvas_.height()),
                     QImage::Format_RGB32);
        grown.fill(fill_);
        if (!canvas_.isNull()) {
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QPoint(0, 0), canvas_.copy(0, 0, innerWidth_, innerHeight_));
        }
        canvas_ = grown;
    } else if (width > innerWidth_ || height > innerHeight_) {
        // Canvas beyond the old inner size holds stale pixels from before a narrowing.
        QPainter p(&canvas_);
        if (width > innerWidth_) p.fillRect(innerWidth_, 0, width - innerWidth_, height, fill_);
        if (height > innerHeight_) p.fillRect(0, innerHeight_, width, height - innerHeight_, fill_);
    }
    innerWidth_ = width;
    innerHeight_ = height;
}

void PictureBox::NoteGeometryChange(const QRect& before) { movedFrom_ |= before; }

QRect PictureBox::LogicalRect(const QRect& deviceRect) const {
    const double dpr = devicePixelRatioF();
    const int left = static_cast<int>(std::floor(deviceRect.left() / dpr));
    const int top = static_cast<int>(std::floor(deviceRect.top() / dpr));
    const int right = static_cast<int>(std::ceil((deviceRect.right() + 1) / dpr));
    const int bottom = static_cast<int>(std::ceil((deviceRect.bottom() + 1) / dpr));
    return QRect(left, top, right - left, bottom - top);
}

void PictureBox::Flush() {
    const QRect moved = movedFrom_;
    const QRect damage = damage_;
    movedFrom_ = QRect();
    damage_ = QRect();
    if (!isVisible() || !window()->isVisible()) return;
    ++flushes_;
    if (!moved.isNull()) {
        // The box moved: the parent paints the uncovered background and the box together.
        parentWidget()->repaint(moved | geometry());
    } else if (!damage.isNull()) {
        repaint(LogicalRect(damage));
    }
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const double dpr = devicePixelRatioF();
    const QRect area = event->rect();
    const QRect inner = LogicalRect(QRect(0, 0, innerWidth_, innerHeight_));
    const QRect shown = area & inner;
    if (!shown.isEmpty() && !canvas_.isNull()) {
        const QRectF source(shown.left() * dpr, shown.top() * dpr, shown.width() * dpr,
                            shown.height() * dpr);
        p.drawImage(QRectF(shown), canvas_, source);
    }
    // The rest of the rectangle lies outside the picture: the show's background.
    const QRegion rest = QRegion(area) - QRegion(shown);
    for (const QRect& r : rest) p.fillRect(r, fill_);
}

}  // namespace brisolo
