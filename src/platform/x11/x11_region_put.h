#pragma once

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <cstdint>
#include <memory>

class QWindow;

namespace brisolo {

// Puts the rectangles of a region on an X window in one image request clipped to them, so
// that a reveal step's hundreds of small blocks cost the X server one request, not hundreds,
// and it copies no pixel between them. The pixels pass through a shared-memory image of
// the window's size.
class X11RegionPut {
  public:
    // Nothing when the window is not on an X server of 24-bit depth with shared memory.
    static std::unique_ptr<X11RegionPut> ForWindow(QWindow& window);
    ~X11RegionPut();
    X11RegionPut(const X11RegionPut&) = delete;
    X11RegionPut& operator=(const X11RegionPut&) = delete;

    // Puts `region` of `pixels` (a 32-bit picture, region in its coordinates) on the window
    // at `offset`; the region must lie inside the picture and, moved, inside the window.
    // False when the window has grown past the shared image. A picture that lies in the
    // shared image itself, anywhere, is sent from where it lies.
    bool Put(const QImage& pixels, const QRegion& region, QPoint offset);
    // The same for a picture that lies in the shared-memory segment `segment`, `byteOffset`
    // bytes from its start: the server reads the pixels from there, and the put's own image
    // is not touched. Returns once the server has read them, so the picture may be drawn on.
    bool PutFrom(const QImage& pixels, uint32_t segment, size_t byteOffset, const QRegion& region,
                 QPoint offset);

    // Has the X server copy the window's pixels that lie `delta` before the rectangle `to`
    // into it, in the order of the calls and ahead of the next Put, which sends them; `to`
    // is in the picture's coordinates, placed on the window at `offset`. A step that slid
    // most of the picture costs the server a copy of its own pixels, not an image.
    // False when either rectangle reaches past the window.
    bool Move(const QRect& to, QPoint delta, QPoint offset);
    // Fills `region` of the window (its coordinates) with the 24-bit pixel value `pixel`, in
    // order with the puts. False when the region reaches past the window.
    bool Fill(const QRegion& region, uint32_t pixel);

    // The pixels of all rectangles put so far: what the X server was asked to copy.
    int64_t pixelsPut() const;

    // The shared image's part under the window rectangle `area` as a picture of its own, or
    // a null image where `area` reaches past the window. A picture drawn there and put at
    // `area`'s corner goes to the server without a copy; it must not be written while a
    // put may still be read, that is before WaitUntilRead().
    QImage ImageAt(const QRect& area);
    // The whole shared image, the window's size.
    QImage Image();
    // Returns once the server has read the image of the last put.
    void WaitUntilRead();
    // Called before Qt draws on the window: returns once the server has done every request
    // sent so far, and has the next put wait until it has done Qt's too.
    void YieldToQt();

  private:
    struct State;
    // The clipped image request for `region` (in the picture's coordinates), its pixels in
    // `segment` as an image of `rowPixels` x `rows` pixels from `byteOffset` on, where the
    // picture's corner lies at `origin`.
    void Send(const QRegion& region, QPoint offset, uint32_t segment, size_t byteOffset,
              size_t rowPixels, int rows, QPoint origin);
    explicit X11RegionPut(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Follows from the X server's reports whether a window lies wholly uncovered: a copy within
// the window is exact only then, since a covered part of it has no pixels to copy.
class X11Visibility final : public QAbstractNativeEventFilter {
  public:
    // Asks the server for the window's reports. The first comes when the window is mapped,
    // so one watched only once it is on the screen counts as covered. Nothing when not on X.
    static std::unique_ptr<X11Visibility> Watch(QWindow& window);
    ~X11Visibility() override;
    X11Visibility(const X11Visibility&) = delete;
    X11Visibility& operator=(const X11Visibility&) = delete;

    bool uncovered() const { return uncovered_; }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    explicit X11Visibility(uint32_t window) : window_(window) {}
    uint32_t window_;
    bool uncovered_ = false;
};

}  // namespace brisolo
