#include "app/streamed_picture.h"

#include <exception>
#include <utility>

#include "platform/thread_placement.h"
#include "platform/window_picture_put.h"

namespace brisolo {

BandPutter::BandPutter() : thread_([this] { Loop(); }) {}

BandPutter::~BandPutter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BandPutter::Wake(StreamedPicture* picture) {
    {
        std::lock_guard lock(mutex_);
        pending_ = picture;
    }
    wake_.notify_one();
}

void BandPutter::Release(StreamedPicture* picture) {
    std::unique_lock lock(mutex_);
    if (pending_ == picture) pending_ = nullptr;
    idle_.wait(lock, [&] { return running_ != picture; });
}

void BandPutter::KeepOffCpu(int cpu) {
    if (cpu != avoidedCpu_ && KeepThreadOffCpu(thread_, cpu)) avoidedCpu_ = cpu;
}

void BandPutter::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) return;
        running_ = std::exchange(pending_, nullptr);
        lock.unlock();
        running_->PutQueued();
        lock.lock();
        running_ = nullptr;
        idle_.notify_all();
    }
}

QImage StreamedPicture::Run(const std::function<QImage(RowSink*)>& decode) {
    putter_.KeepOffCpu(CurrentCpu());
    QImage picture;
    std::exception_ptr error;
    try {
        picture = decode(this);
    } catch (...) {
        error = std::current_exception();
    }
    putter_.Release(this);
    PutQueued();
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
    }
    // The band that completes what the window shows goes out from here at once, without
    // waiting for the other thread to wake.
    if (began_ && bottom > shown_.bottom())
        PutQueued();
    else
        putter_.Wake(this);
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
    // Bands come in order, without gaps, in the picture's own rows.
    if (b.pixels != pixels_ || b.top != endRow_) {
        failed_ = true;
        return;
    }
    endRow_ = b.bottom;
    const QRect band = shown_ & QRect(0, b.top, size_.width(), b.bottom - b.top);
    if (band.isEmpty()) return;
    if (!put_.Put(b.pixels, size_, b.bytesPerLine, band, corner_)) {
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
