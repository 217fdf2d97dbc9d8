#include "app/streamed_picture.h"

#include <exception>
#include <thread>

#include "platform/x11_picture_put.h"

namespace brisolo {

QImage StreamedPicture::Run(const std::function<QImage(RowSink*)>& decode) {
    QImage picture;
    std::exception_ptr error;
    std::thread decoder([&] {
        try {
            picture = decode(this);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        decoded_ = true;
        ready_.notify_one();
    });
    for (bool last = false; !last;) {
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return decoded_ || !bands_.empty(); });
            last = decoded_;
        }
        PutQueued();
    }
    decoder.join();
    // The step ends with the picture on the screen: a window's thread that went on at once
    // would compete with the server for the core the server was woken on.
    if (putAny_) put_.WaitForServer();
    if (error) std::rethrow_exception(error);
    return picture;
}

bool StreamedPicture::Begin(const QSize& size) {
    if (began_) return false;
    const std::optional<QPoint> corner = place_(size);
    if (!corner) return false;
    corner_ = *corner;
    size_ = size;
    shown_ = window_.translated(-corner_) & QRect(QPoint(0, 0), size);
    began_ = true;
    return true;
}

void StreamedPicture::RowsDone(const unsigned char* pixels, size_t bytesPerLine, int top,
                               int bottom) {
    {
        std::lock_guard lock(mutex_);
        bands_.push_back({pixels, bytesPerLine, top, bottom});
        ready_.notify_one();
    }
    // The band that completes what the window shows goes out from here at once, without
    // waiting for the other thread to wake.
    if (began_ && bottom > shown_.bottom()) PutQueued();
}

void StreamedPicture::PutQueued() {
    // Held while taking, so that bands go out in their order whichever thread puts them.
    std::lock_guard putting(putting_);
    std::vector<Band> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(bands_);
    }
    for (const Band& band : taken) PutBand(band);
}

void StreamedPicture::PutBand(const Band& b) {
    if (!began_ || failed_) return;
    if (!pixels_) {
        pixels_ = b.pixels;
        firstRow_ = b.top;
        endRow_ = b.top;
    }
    // Bands come in order, without gaps, in the picture's own unpadded rows.
    if (b.pixels != pixels_ || b.top != endRow_ || b.bytesPerLine != size_t(size_.width()) * 4) {
        failed_ = true;
        return;
    }
    endRow_ = b.bottom;
    const QRect band = shown_ & QRect(0, b.top, size_.width(), b.bottom - b.top);
    if (band.isEmpty()) return;
    if (!put_.Put(b.pixels, size_, band, corner_)) {
        failed_ = true;
        return;
    }
    putAny_ = true;
}

bool StreamedPicture::Complete(const QImage& picture) const {
    return began_ && !failed_ && picture.size() == size_ && picture.constBits() == pixels_ &&
           (shown_.isEmpty() || (firstRow_ <= shown_.top() && endRow_ > shown_.bottom()));
}

}  // namespace brisolo
