#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include "effects/surface.h"

namespace brisolo {

// The display box Picture2: a widget that shows its canvas at one canvas pixel per device
// pixel and is itself the surface the reveals draw on. What a reveal step drew reaches the
// screen in Flush(), by a synchronous repaint of just that rectangle.
class PictureBox final : public QWidget, public Surface {
    Q_OBJECT

  public:
    explicit PictureBox(QWidget* parent);

    // The box takes this picture and its size.
    void SetPicture(const QImage& picture);
    // The box's inner size in device pixels; the reveals draw inside it only. Area that
    // the box gains shows the background until something is drawn there.
    void SetInnerSize(int width, int height);
    void SetFill(const QColor& colour) { fill_ = colour; }
    const QImage& canvas() const { return canvas_; }

    int Width() const override { return innerWidth_; }
    int Height() const override { return innerHeight_; }
    uint32_t* Row(int y) override { return reinterpret_cast<uint32_t*>(canvas_.scanLine(y)); }
    const uint32_t* Row(int y) const override {
        return reinterpret_cast<const uint32_t*>(canvas_.constScanLine(y));
    }
    void Damage(int x, int y, int w, int h) override { damage_ |= QRect(x, y, w, h); }
    void Flush() override;

    // Set when the box moved or changed size since the last flush: the next flush then
    // repaints the area the box left as well.
    void NoteGeometryChange(const QRect& before);

    int flushes() const { return flushes_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect LogicalRect(const QRect& deviceRect) const;

    QImage canvas_;
    int innerWidth_ = 0;
    int innerHeight_ = 0;
    QColor fill_;
    QRect damage_;
    QRect movedFrom_;
    int flushes_ = 0;
};

}  // namespace brisolo
