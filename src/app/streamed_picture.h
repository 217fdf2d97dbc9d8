#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/jpeg_decoder.h"

namespace brisolo {

class X11PicturePut;

// Puts a picture on the window band by band while it decodes, at a place its size decides
// before the first row, so that only the last band is left to show when the decode ends.
class StreamedPicture final : public RowSink {
  public:
    // Where the picture's corner goes in the window for a picture of this size; nothing to
    // leave it off the screen. Called on the decoding thread. The window's area clips what
    // is put.
    using Place = std::function<std::optional<QPoint>(const QSize&)>;
    StreamedPicture(X11PicturePut& put, Place place, const QRect& window)
        : put_(put), place_(std::move(place)), window_(window) {}

    // Runs `decode` with this sink on a thread of its own and puts each band from here as
    // it arrives: the X server, woken by a thread that then waits, copies a band on a core
    // of its own rather than on the decoder's. Rethrows what `decode` throws.
    QImage Run(const std::function<QImage(RowSink*)>& decode);

    bool Begin(const QSize& size) override;
    void RowsDone(const unsigned char* pixels, size_t bytesPerLine, int top, int bottom) override;

    // Something went to the window.
    bool PutAny() const { return putAny_; }
    // Every pixel of `picture` that the window shows went to it, from this very picture.
    bool Complete(const QImage& picture) const;

  private:
    struct Band {
        const unsigned char* pixels;
        size_t bytesPerLine;
        int top, bottom;
    };
    void PutQueued();
    void PutBand(const Band& band);

    X11PicturePut& put_;
    Place place_;
    QRect window_;
    // Set by Begin() on the decoding thread before the first band; read here after it.
    bool began_ = false;
    QPoint corner_;
    QSize size_;
    QRect shown_;  // the part of the picture inside the window

    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Band> bands_;
    bool decoded_ = false;
    std::mutex putting_;

    bool failed_ = false;
    bool putAny_ = false;
    const unsigned char* pixels_ = nullptr;
    int firstRow_ = 0;
    int endRow_ = 0;
};

}  // namespace brisolo
