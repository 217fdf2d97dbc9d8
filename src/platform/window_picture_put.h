#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstddef>
#include <memory>

#include "platform/jpeg_decoder.h"

class QWindow;

namespace brisolo {

// Puts pictures on a window straight from their own pixels: the decoder takes its buffers
// from here, memory the window system reads, so a decoded band can go to the window at once,
// with no copy, while the next band decodes.
class WindowPicturePut : public PixelMemory {
  public:
    // Nothing where the window's system offers no such memory (X with shared memory does).
    static std::shared_ptr<WindowPicturePut> ForWindow(QWindow& window);

    // Returns once the window system has read everything put so far.
    virtual void WaitForServer() = 0;
    // Puts `part` of the picture at `pixels` (memory from Allocate(), `size` pixels at four
    // bytes each, rows `bytesPerLine` apart) on the window with the picture's corner at
    // `corner`. False when the memory is not from here or the picture too large to address.
    virtual bool Put(const unsigned char* pixels, const QSize& size, size_t bytesPerLine,
                     const QRect& part, QPoint corner) = 0;
};

}  // namespace brisolo
