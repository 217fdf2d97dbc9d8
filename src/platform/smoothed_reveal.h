#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/picture_presenter.h"

namespace brisolo {

// A reveal at a fractional scale factor, in device pixels. Smoothing the canvas as it stands
// blends the old and the new picture in the device pixels on each boundary between them; here
// each picture is smoothed once, whole, and every device pixel of a step is taken from the
// one its picture pixel (the one under the device pixel's centre) came from: the new picture
// as smoothed when the reveal began, the old one as the screen showed it then. A device pixel
// covers the picture pixels whose area holds its centre, as Qt draws a picture's edges.
class SmoothedReveal {
  public:
    // `incoming` is the picture the reveal ends with, in the box's coordinates, covering
    // `inner`; it must stay as it is until Wait() has returned. The box lies at `offset`
    // (logical pixels) of a window of `ratio` device pixels per logical one. Smoothing it
    // begins on threads of its own.
    SmoothedReveal(const QImage& incoming, const QRect& inner, QPoint offset, double ratio);
    ~SmoothedReveal();
    SmoothedReveal(const SmoothedReveal&) = delete;
    SmoothedReveal& operator=(const SmoothedReveal&) = delete;

    QPoint offset() const { return offset_; }
    // Whether the new picture is smoothed.
    bool Ready() const { return left_.load(std::memory_order_acquire) == 0; }
    // Returns once it is.
    void Wait();

    // A step made `moves` and drew `drawn` (box coordinates) from the new picture: the old
    // picture's pixels that moved now come from further away. Called for every step.
    void Follow(const QRegion& drawn, const std::vector<PictureMove>& moves);

    // The window's device pixels whose centres lie in `region` (box coordinates).
    QRegion DevicePixels(const QRegion& region) const;

    // Writes the device pixels of `region` (box coordinates) into `to`, an image of the
    // window in device pixels: where `canvas` has the new picture's pixel, the new picture's
    // smoothed pixel, elsewhere the pixel of `old` (the window as it showed the old picture)
    // where the reveal moved it from. Only after Ready(); false where the images do not hold
    // the box.
    bool Compose(const QRegion& region, const QImage& canvas, const QImage& old, QImage& to);

  private:
    // Where a step moved the old picture's pixels in `area` from: `by` before.
    struct Carried {
        QRect area;
        QPoint by;
    };
    // Smooths the device rows [firstRow, endRow) of the box.
    void Smooth(const QImage& picture, int firstRow, int endRow);
    QRect DeviceRect(const QRect& r) const;
    void ComposeRow(const QRect& r, int y, const QImage& canvas, const QImage& old, QImage& to);

    QImage incoming_;
    QRect inner_;
    QPoint offset_;
    double ratio_;
    // The device column (row) where each picture column (row) begins, one past the last too.
    std::vector<int> columns_;
    std::vector<int> rows_;
    QRect device_;  // the box's device pixels in the window
    QImage smoothed_;
    std::vector<Carried> carried_;
    std::vector<int> which_;  // ComposeRow's room, kept between rows
    std::vector<std::thread> workers_;
    std::atomic<int> left_{0};
};

}  // namespace brisolo
