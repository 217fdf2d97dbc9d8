#include "platform/smoothed_reveal.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/thread_placement.h"

namespace brisolo {

namespace {

// Smoothing a 4K picture takes a few milliseconds on one thread; the reveal's steps go on
// meanwhile, and its first frame waits for the last band.
constexpr int kSmoothingThreads = 3;

// The first device pixel whose centre lies past `logical` (Qt draws a picture's edge so).
int DeviceEdge(int logical, double ratio) {
    return static_cast<int>(std::floor(logical * ratio - 0.5)) + 1;
}

void CopyPixels(const QImage& from, int fromX, int fromY, QImage& to, int x, int y, int count) {
    std::memcpy(to.scanLine(y) + static_cast<size_t>(x) * 4,
                from.constScanLine(fromY) + static_cast<size_t>(fromX) * 4,
                static_cast<size_t>(count) * 4);
}

}  // namespace

SmoothedReveal::SmoothedReveal(const QImage& incoming, const QRect& inner, QPoint offset,
                               double ratio)
    : incoming_(incoming), inner_(inner), offset_(offset), ratio_(ratio) {
    columns_.resize(static_cast<size_t>(inner.width()) + 1);
    rows_.resize(static_cast<size_t>(inner.height()) + 1);
    for (int x = 0; x <= inner.width(); ++x)
        columns_[x] = DeviceEdge(offset.x() + inner.x() + x, ratio);
    for (int y = 0; y <= inner.height(); ++y)
        rows_[y] = DeviceEdge(offset.y() + inner.y() + y, ratio);
    device_ = QRect(QPoint(columns_.front(), rows_.front()),
                    QPoint(columns_.back() - 1, rows_.back() - 1));
    if (device_.isEmpty()) return;
    smoothed_ = QImage(device_.size(), QImage::Format_RGB32);
    if (smoothed_.isNull()) return;
    smoothed_.bits();  // detached here, not by the threads
    const int bands = std::min(kSmoothingThreads, device_.height());
    left_ = bands;
    for (int band = 0; band < bands; ++band) {
        const int first = device_.height() * band / bands;
        const int end = device_.height() * (band + 1) / bands;
        // Each thread reads the picture through an image object of its own.
        workers_.push_back(StartThreadBeside([this, first, end, picture = incoming_] {
            Smooth(picture, first, end);
            left_.fetch_sub(1, std::memory_order_release);
        }));
    }
}

SmoothedReveal::~SmoothedReveal() { Wait(); }

void SmoothedReveal::Wait() {
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
}

void SmoothedReveal::Smooth(const QImage& picture, int firstRow, int endRow) {
    // Each band is a picture of its own over the same memory, drawn as the window's painter
    // draws the box: the same transformation, so the same pixels as one painting of the whole.
    QImage band(smoothed_.bits() + static_cast<qsizetype>(firstRow) * smoothed_.bytesPerLine(),
                smoothed_.width(), endRow - firstRow, smoothed_.bytesPerLine(),
                QImage::Format_RGB32);
    band.setDevicePixelRatio(ratio_);
    QPainter p(&band);
    p.translate(offset_.x() - device_.x() / ratio_,
                offset_.y() - (device_.y() + firstRow) / ratio_);
    PaintBoxArea(p, BoxPixels{picture, inner_, Qt::black}, inner_, QPoint());
}

void SmoothedReveal::Follow(const QRegion& drawn, const std::vector<PictureMove>& moves) {
    for (const PictureMove& move : moves) {
        // `move.to` now holds what was at `move.to - move.delta`.
        std::vector<Carried> next;
        const QRect from = move.to.translated(-move.delta);
        QRegion fresh(move.to);
        for (const Carried& c : carried_) {
            const QRect taken = (c.area & from).translated(move.delta);
            if (taken.isEmpty()) continue;
            next.push_back({taken, c.by + move.delta});
            fresh -= taken;
        }
        for (const QRect& r : fresh) next.push_back({r, move.delta});
        for (const Carried& c : carried_)
            for (const QRect& r : QRegion(c.area) - QRegion(move.to)) next.push_back({r, c.by});
        carried_.swap(next);
    }
    if (carried_.empty() || drawn.isEmpty()) return;
    // What a step drew holds the new picture's pixels.
    std::vector<Carried> kept;
    for (const Carried& c : carried_)
        for (const QRect& r : QRegion(c.area) - drawn) kept.push_back({r, c.by});
    carried_.swap(kept);
}

QRect SmoothedReveal::DeviceRect(const QRect& r) const {
    const int x = r.x() - inner_.x(), y = r.y() - inner_.y();
    return QRect(QPoint(columns_[x], rows_[y]),
                 QPoint(columns_[x + r.width()] - 1, rows_[y + r.height()] - 1));
}

QRegion SmoothedReveal::DevicePixels(const QRegion& region) const {
    std::vector<QRect> rects;
    for (const QRect& r : region& inner_) {
        const QRect device = DeviceRect(r);
        if (!device.isEmpty()) rects.push_back(device);
    }
    // Each picture pixel has at least one device pixel: the bands stay bands.
    QRegion device;
    device.setRects(rects.data(), static_cast<int>(rects.size()));
    return device;
}

bool SmoothedReveal::Compose(const QRegion& region, const QImage& canvas, const QImage& old,
                             QImage& to) {
    if (smoothed_.isNull() || !old.rect().contains(device_) || !to.rect().contains(device_) ||
        old.depth() != 32 || to.depth() != 32 || !canvas.rect().contains(inner_))
        return false;
    for (const QRect& r : region& inner_) {
        const QRect device = DeviceRect(r);
        const bool carried = std::any_of(carried_.begin(), carried_.end(),
                                         [&](const Carried& c) { return c.area.intersects(r); });
        if (!carried) {
            for (int y = device.top(); y <= device.bottom(); ++y)
                CopyPixels(smoothed_, device.x() - device_.x(), y - device_.y(), to, device.x(), y,
                           device.width());
            continue;
        }
        for (int y = r.top(); y <= r.bottom(); ++y) ComposeRow(r, y, canvas, old, to);
    }
    return true;
}

void SmoothedReveal::ComposeRow(const QRect& r, int y, const QImage& canvas, const QImage& old,
                                QImage& to) {
    // Which area moved each pixel of the row, -1 for none.
    which_.assign(static_cast<size_t>(r.width()), -1);
    for (size_t i = 0; i < carried_.size(); ++i) {
        const QRect& area = carried_[i].area;
        if (y < area.top() || y > area.bottom()) continue;
        const int first = std::max(area.left(), r.left()), last = std::min(area.right(), r.right());
        for (int x = first; x <= last; ++x) which_[x - r.left()] = static_cast<int>(i);
    }
    const auto* now = reinterpret_cast<const uint32_t*>(canvas.constScanLine(y));
    const auto* fresh = reinterpret_cast<const uint32_t*>(incoming_.constScanLine(y));
    // A moved pixel that the steps since drew over with the new picture shows the new one.
    const auto source = [&](int x) { return now[x] == fresh[x] ? -1 : which_[x - r.left()]; };
    const int firstRow = rows_[y - inner_.y()], endRow = rows_[y - inner_.y() + 1];
    for (int x = r.left(); x <= r.right();) {
        const int from = source(x);
        int end = x + 1;
        while (end <= r.right() && source(end) == from) ++end;
        const int left = columns_[x - inner_.x()], right = columns_[end - inner_.x()];
        for (int row = firstRow; row < endRow; ++row) {
            if (from < 0) {
                CopyPixels(smoothed_, left - device_.x(), row - device_.y(), to, left, row,
                           right - left);
                continue;
            }
            // The old picture's device pixel the move brought here, in whole device pixels,
            // kept inside the box.
            const QPoint by = carried_[static_cast<size_t>(from)].by;
            const int dx = static_cast<int>(std::lround(by.x() * ratio_));
            const int dy = static_cast<int>(std::lround(by.y() * ratio_));
            const int fromRow = std::clamp(row - dy, device_.top(), device_.bottom());
            const int first = std::clamp(left - dx, device_.left(), device_.right());
            const int last = std::clamp(right - 1 - dx, device_.left(), device_.right());
            auto* out = reinterpret_cast<uint32_t*>(to.scanLine(row));
            const auto* in = reinterpret_cast<const uint32_t*>(old.constScanLine(fromRow));
            // Clamped at the box's edges, the ends repeat its outermost pixels.
            int at = left;
            for (; at < right && at - dx < first; ++at) out[at] = in[first];
            const int whole = std::max(0, std::min(right, last + dx + 1) - at);
            std::memcpy(out + at, in + at - dx, static_cast<size_t>(whole) * 4);
            at += whole;
            for (; at < right; ++at) out[at] = in[last];
        }
        x = end;
    }
}

}  // namespace brisolo
