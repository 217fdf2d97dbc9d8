#include "platform/x11/x11_present_path.h"

#include <QWindow>

#include "platform/x11/x11_picture_put.h"
#include "platform/x11/x11_region_put.h"
#include "platform/x11/x11_shm_window.h"

namespace brisolo {

namespace {

class X11PresentPath final : public PresentPath {
  public:
    explicit X11PresentPath(QWindow& window)
        : window_(window), visibility_(X11Visibility::Watch(window)) {}

    const char* Name() const override {
        return "X11: one clipped shared-memory image request a frame, moves made by the server";
    }

    bool Put(const BoxPixels& box, const QRegion& region, QPoint offset,
             const std::vector<PictureMove>& moves) override {
        if (window_.devicePixelRatio() != 1.0 || box.canvas.depth() != 32 ||
            !box.inner.contains(region.boundingRect()))
            return false;
        // A canvas in the shared image is put from where it lies, wherever the box now is.
        const bool shared = Shares(box.canvas);
        const bool movable = !moves.empty() && visibility_ && visibility_->uncovered();
        // A canvas that lies in a picture's shared memory (a decoded picture drawn on in
        // place) is put from there: the put's own image, a full copy of the window, is
        // never written, so its memory never becomes resident.
        const X11PictureSegment segment = shared ? X11PictureSegment{} : SegmentOf(box.canvas);
        const auto put = [&](const QRegion& what) {
            return segment.id ? put_->PutFrom(box.canvas, segment.id, segment.offset, what, offset)
                              : put_->Put(box.canvas, what, offset);
        };
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!RegionPut()) return false;
            // A second image has not seen the moves the first may have made: it, and a window
            // that may be covered, is sent the moved pixels themselves.
            if (attempt == 0 && movable ? MoveOnServer(box, moves, offset) && put(region)
                                        : put(region + MoveTargets(moves))) {
                // The next step draws into the image the server is reading.
                if (shared && Shares(box.canvas)) put_->WaitUntilRead();
                return true;
            }
            Retire();
        }
        return false;
    }

    void Settle() override {
        if (put_) put_->YieldToQt();
        if (retired_) retired_->YieldToQt();
    }

    QImage ShareImage(const QRect& area) override {
        if (window_.devicePixelRatio() != 1.0 || !RegionPut()) return QImage();
        QImage home = put_->ImageAt(area);
        if (home.isNull()) return home;
        put_->WaitUntilRead();
        sharedBits_ = home.constBits();
        return home;
    }

    bool Shares(const QImage& canvas) const override {
        return sharedBits_ && canvas.constBits() == sharedBits_;
    }

    bool SendsInPlace(const QImage& canvas) const override {
        return window_.devicePixelRatio() == 1.0 && canvas.depth() == 32 &&
               SegmentOf(canvas).id != 0;
    }

    int64_t PixelsPut() const override { return earlierPixels_ + (put_ ? put_->pixelsPut() : 0); }

    bool DrawsWholeWindow() override {
        return window_.devicePixelRatio() == 1.0 && RegionPut() != nullptr;
    }

    bool Fill(const QRegion& area, const QColor& colour) override {
        if (area.isEmpty()) return true;
        if (window_.devicePixelRatio() != 1.0) return false;
        // A window that outgrew the put gets a new one, as for a put.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!RegionPut()) return false;
            // The 24-bit visual's pixel, laid out as the puts' pixels are.
            if (put_->Fill(area, colour.rgb() & 0xffffffu)) return true;
            Retire();
        }
        return false;
    }

    QImage DeviceImage() override {
        if (!RegionPut()) return QImage();
        put_->WaitUntilRead();
        return put_->Image();
    }

    bool PutDevicePixels(const QRegion& region) override {
        // The image lies in the put's own memory, so nothing is copied on the way.
        if (put_ && put_->Put(put_->Image(), region, QPoint(0, 0))) return true;
        if (put_) Retire();
        return false;
    }

  private:
    static X11PictureSegment SegmentOf(const QImage& canvas) {
        return X11SegmentHolding(canvas.constBits(), static_cast<size_t>(canvas.bytesPerLine()) *
                                                         static_cast<size_t>(canvas.height()))
            .value_or(X11PictureSegment{});
    }

    // The clipped put for the window, made at the first need; none where it cannot be.
    X11RegionPut* RegionPut() {
        // A window without the clipped put never gets one; one that outgrew it gets a new one.
        if (failed_) return nullptr;
        if (!put_) put_ = X11RegionPut::ForWindow(window_);
        if (!put_) failed_ = true;
        return put_.get();
    }

    // The put goes; a canvas in its image keeps its memory until the next image is shared,
    // since a reveal under way still writes to the rows it looked up.
    void Retire() {
        put_->YieldToQt();
        earlierPixels_ += put_->pixelsPut();
        if (sharedBits_) {
            sharedBits_ = nullptr;
            retired_ = std::move(put_);
        }
        put_.reset();
    }

    bool MoveOnServer(const BoxPixels& box, const std::vector<PictureMove>& moves, QPoint offset) {
        for (const PictureMove& move : moves)
            if (!box.inner.contains(move.to) ||
                !box.inner.contains(move.to.translated(-move.delta)) ||
                !put_->Move(move.to, move.delta, offset))
                return false;
        return true;
    }

    QWindow& window_;
    // Whether the window lies uncovered, so that the server can make the moves on it.
    std::unique_ptr<X11Visibility> visibility_;
    std::unique_ptr<X11RegionPut> put_;
    std::unique_ptr<X11RegionPut> retired_;
    bool failed_ = false;
    const uchar* sharedBits_ = nullptr;  // the canvas that lies in put_'s image
    int64_t earlierPixels_ = 0;          // of puts made for an earlier window size
};

}  // namespace

std::unique_ptr<PresentPath> X11PresentPathFor(QWindow& window) {
    if (!ProbeShmWindow(window)) return nullptr;
    return std::make_unique<X11PresentPath>(window);
}

}  // namespace brisolo
