#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/jpeg_decoder.h"

namespace brisolo {

class StreamedPicture;
class WindowPicturePut;

// A thread kept for the whole show that puts the bands a decode hands it, so that a step
// starts and joins no thread of its own. It sleeps while nothing decodes.
class BandPutter {
  public:
    BandPutter();
    ~BandPutter();
    BandPutter(const BandPutter&) = delete;
    BandPutter& operator=(const BandPutter&) = delete;

    // Has the thread put what `picture` has queued; calls before it wakes count once.
    void Wake(StreamedPicture* picture);
    // Returns once the thread is not putting for `picture` and will not start to.
    void Release(StreamedPicture* picture);
    // Keeps the thread off processor `cpu`, the decoding thread's, or lets it run anywhere
    // with -1: a woken thread is often queued behind its waker on the waker's core, and would
    // put no band until the decode ends. Called by the decoding thread only.
    void KeepOffCpu(int cpu);

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    StreamedPicture* pending_ = nullptr;
    StreamedPicture* running_ = nullptr;
    bool stop_ = false;
    int avoidedCpu_ = -1;
    std::thread thread_;
};

// Puts a picture on the window band by band while it decodes, at a place its size decides
// before the first row, so that only the last band is left to show when the decode ends.
class StreamedPicture final : public RowSink {
  public:
    // Where the picture's corner goes in the window for a picture of this size; nothing to
    // leave it off the screen. Called on the decoding thread. The window's area clips what
    // is put.
    using Place = std::function<std::optional<QPoint>(const QSize&)>;
    StreamedPicture(WindowPicturePut& put, BandPutter& putter, Place place, const QRect& window)
        : put_(put), putter_(putter), place_(std::move(place)), window_(window) {}

    // Runs `decode` with this sink here and has the putter put each band as it arrives: the
    // display server, woken by a thread that then waits, copies a band on a core of its own rather
    // than on the decoder's. Rethrows what `decode` throws.
    QImage Run(const std::function<QImage(RowSink*)>& decode);

    bool Begin(const QSize& size) override;
    void RowsDone(const unsigned char* pixels, size_t bytesPerLine, int top, int bottom) override;

    // Something went to the window.
    bool PutAny() const { return putAny_; }
    // Every pixel of `picture` that the window shows went to it, from this very picture.
    bool Complete(const QImage& picture) const;

    // Puts the bands queued so far, in their order whichever thread calls.
    void PutQueued();

  private:
    struct Band {
        const unsigned char* pixels;
        size_t bytesPerLine;
        int top, bottom;
    };
    void PutBand(const Band& band);

    WindowPicturePut& put_;
    BandPutter& putter_;
    Place place_;
    QRect window_;
    // Set by Begin() on the decoding thread before the first band; read here after it.
    bool began_ = false;
    QPoint corner_;
    QSize size_;
    QRect shown_;  // the area of the picture inside the window

    std::mutex mutex_;
    std::vector<Band> bands_;
    std::mutex putting_;

    bool failed_ = false;
    bool putAny_ = false;
    const unsigned char* pixels_ = nullptr;
    int firstRow_ = 0;
    int endRow_ = 0;
};

}  // namespace brisolo
