#include "effects/block_grid.h"

#include <algorithm>
#include <bit>

#include "effects/effect_math.h"

namespace brisolo {

BlockGrid::BlockGrid(Surface& dest, const Surface& source, int width, int height, int step)
    : dest_(dest),
      source_(source),
      step_(step),
      columns_(RoundEven32(static_cast<double>(width) / step + 5) + 1),
      rows_(RoundEven32(static_cast<double>(height) / step + 5) + 1),
      words_((rows_ + 63) / 64),
      bits_(static_cast<size_t>(columns_) * static_cast<size_t>(words_), 0) {}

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
    const int pictureW = std::min(dest_.Width(), source_.Width());
    const int pictureH = std::min(dest_.Height(), source_.Height());
    const size_t n = queuedCount_;
    for (size_t k = 0; k < n;) {
        // A run of blocks side by side in one row, met left to right or right to left.
        const Block first = queued_[k];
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
        const int x = left * step_, y = first.y * step_;
        const int w = (right - left + 1) * step_;
        if (x + w <= pictureW && y + step_ <= pictureH) {
            for (int r = 0; r < step_; ++r) {
                uint32_t* to = dest_.Row(y + r) + x;
                const uint32_t* from = source_.Row(y + r) + x;
                for (int i = 0; i < w; ++i) to[i] = from[i];
            }
            dest_.Damage(x, y, w, step_);
        } else {
            CopyRect(dest_, x, y, w, step_, source_, x, y);  // at the edges
        }
    }
    queuedCount_ = 0;
}

}  // namespace brisolo
