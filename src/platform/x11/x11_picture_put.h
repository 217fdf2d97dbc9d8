#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/window_picture_put.h"

class QWindow;

namespace brisolo {

// A picture's pixels that lie in shared memory a picture put attached: the segment and where
// in it the pixels begin. Another connection to the same server may put from it, so that a
// picture drawn on in place goes to the window without a copy.
struct X11PictureSegment {
    uint32_t id = 0;  // none
    size_t offset = 0;
};
// The segment that holds `bytes` from `first`, while it is attached; nothing otherwise.
std::optional<X11PictureSegment> X11SegmentHolding(const unsigned char* first, size_t bytes);

// The picture put of an X window: the decoder's buffers are shared memory the X server reads.
class X11PicturePut final : public WindowPicturePut {
  public:
    // Nothing when the window is not on an X server of 24-bit depth with shared memory.
    static std::shared_ptr<X11PicturePut> ForWindow(QWindow& window);
    ~X11PicturePut() override;
    X11PicturePut(const X11PicturePut&) = delete;
    X11PicturePut& operator=(const X11PicturePut&) = delete;

    unsigned char* Allocate(size_t bytes) override;
    void Free(unsigned char* data, size_t bytes) override;
    // Waits until the server has read everything put so far.
    void BeforeWrite(const unsigned char*) override { WaitForServer(); }
    void WaitForServer() override;
    bool Put(const unsigned char* pixels, const QSize& size, size_t bytesPerLine, const QRect& part,
             QPoint corner) override;

  private:
    struct Segment {
        unsigned char* memory;
        size_t bytes;
        uint32_t id;
    };
    X11PicturePut() = default;
    const Segment* Find(const unsigned char* data) const;

    void* conn_ = nullptr;  // the application's xcb connection
    // The decoding thread allocates and waits; the window's thread puts and frees.
    mutable std::mutex mutex_;
    uint32_t window_ = 0;
    uint32_t gc_ = 0;
    std::vector<Segment> segments_;
    // Puts the server may not have read yet; a round trip settles them all at once, so the
    // bands cost no reply each.
    bool unread_ = false;
};

}  // namespace brisolo
