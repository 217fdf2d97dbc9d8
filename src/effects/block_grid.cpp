#include "effects/block_grid.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "effects/effect_math.h"

namespace brisolo {

namespace {

// Runs of up to this many pixels are copied without a call.
constexpr int kInlineRun = 32;

// Copies `pixels` pixels, an even number, two at a time.
inline void CopyPairs(uint32_t* to, const uint32_t* from, int pixels) {
    for (int i = 0; i < pixels; i += 2) {
        uint64_t pair;
        std::memcpy(&pair, from + i, sizeof pair);
        std::memcpy(to + i, &pair, sizeof pair);
    }
}

}  // namespace

BlockGrid::BlockGrid(Surface& dest, const Surface& source, int width, int height, int step)
    : dest_(dest),
      source_(source),
      step_(step),
      pictureW_(std::min(dest.Width(), source.Width())),
      pictureH_(std::min(dest.Height(), source.Height())),
      columns_(RoundEven32(static_cast<double>(width) / step + 5) + 1),
      rows_(RoundEven32(static_cast<double>(height) / step + 5) + 1),
      words_((rows_ + 63) / 64),
      bits_(static_cast<size_t>(columns_) * static_cast<size_t>(words_), 0) {
    destRows_.reserve(static_cast<size_t>(std::max(pictureH_, 0)));
    sourceRows_.reserve(destRows_.capacity());
    for (int y = 0; y < pictureH_; ++y) {
        destRows_.push_back(dest.Row(y));
        sourceRows_.push_back(source.Row(y));
    }
}

int BlockGrid::FirstFree(int bx, int from, int to) const {
    // Rows from..to inclusive, a word at a time.
    for (int by = from; by <= to;) {
        const int shift = by & 63;
        const uint64_t freeBits = ~Word(bx, by) >> shift;
        const int span = std::min(64 - shift, to - by + 1);
        if (freeBits != 0) {
            const int offset = std::countr_zero(freeBits);
            if (offset < span) return by + offset;
        }
        by += span;
    }
    return -1;
}

int BlockGrid::NextFreeInColumn(int bx, int from, int lastRow) const {
    const int below = FirstFree(bx, from, lastRow);
    if (below >= 0) return below;
    return FirstFree(bx, 0, std::min(from, lastRow + 1) - 1);
}

void BlockGrid::CopyAlong(int x0, int dx, int y0, int dy, int divisor, int samples) {
    Reserve(static_cast<size_t>(samples) + 1);
    // Local copies: the flag words are 64-bit like the queue's count, and through the
    // members every store to a word would reload the count. Without branches: most samples
    // fall on blocks copied before, irregularly, and mispredicted jumps would cost more than
    // writing the queue slot that the next block overwrites.
    uint64_t* const bits = bits_.data();
    Block* const queue = queued_.data();
    const size_t words = static_cast<size_t>(words_);
    size_t count = queuedCount_;
    RoundedRamp x(dx, divisor, x0), y(dy, divisor, y0);
    for (int j = 0; j <= samples; ++j, x.Next(), y.Next()) {
        const int bx = x.Value(), by = y.Value();
        uint64_t& word = bits[static_cast<size_t>(bx) * words + static_cast<size_t>(by >> 6)];
        const uint64_t was = word;
        word = was | uint64_t{1} << (by & 63);
        queue[count] = {bx, by};
        count += ((was >> (by & 63)) & 1u) ^ 1u;
    }
    queuedCount_ = count;
}

void BlockGrid::CopyQueued() {
    // The pixels first, in a loop of nothing but copies so that the rows' cache misses
    // overlap; the damage of each run afterwards, in the same order.
    runs_.clear();
    const size_t n = queuedCount_;
    const int step = step_;
    for (size_t k = 0; k < n;) {
        // A run of blocks side by side in one row, met left to right or right to left.
        const Block first = queued_[k];
        if (k + kPrefetchAhead < n) Prefetch(queued_[k + kPrefetchAhead]);
        int left = first.x, right = first.x;
        size_t end = k + 1;
        for (; end < n && queued_[end].y == first.y; ++end) {
            const int x = queued_[end].x;
            if (x == right + 1)
                right = x;
            else if (x == left - 1)
                left = x;
            else
                break;
        }
        k = end;
        const int x = left * step, y = first.y * step;
        const int w = (right - left + 1) * step;
        if (x + w > pictureW_ || y + step > pictureH_) {
            runs_.push_back({x, y, w, true});
        } else if (step == 2 && w <= kInlineRun) {
            // The rays' usual case, a few blocks: 8 bytes at a time, where a call of memcpy
            // per row would cost more than its pixels.
            CopyPairs(destRows_[y] + x, sourceRows_[y] + x, w);
            CopyPairs(destRows_[y + 1] + x, sourceRows_[y + 1] + x, w);
            runs_.push_back({x, y, w, false});
        } else {
            const size_t bytes = static_cast<size_t>(w) * sizeof(uint32_t);
            for (int r = y; r < y + step; ++r)
                std::memcpy(destRows_[r] + x, sourceRows_[r] + x, bytes);
            runs_.push_back({x, y, w, false});
        }
    }
    queuedCount_ = 0;
    for (const Run& run : runs_) {
        if (run.clipped)
            CopyRect(dest_, run.x, run.y, run.w, step, source_, run.x, run.y);  // at the edges
        else
            dest_.Damage(run.x, run.y, run.w, step);
    }
}

}  // namespace brisolo
