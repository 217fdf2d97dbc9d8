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
      bits_(static_cast<size_t>(columns_) * static_cast<size_t>(words_), 0) {
    queued_.reserve(static_cast<size_t>(columns_) * 2);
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

void BlockGrid::CopyQueued() {
    const int pictureW = std::min(dest_.Width(), source_.Width());
    const int pictureH = std::min(dest_.Height(), source_.Height());
    to_.clear();
    from_.clear();
    for (const Corner& c : queued_) {
        if (c.x + step_ <= pictureW && c.y + step_ <= pictureH) {
            for (int r = 0; r < step_; ++r) {
                to_.push_back(dest_.Row(c.y + r) + c.x);
                from_.push_back(source_.Row(c.y + r) + c.x);
            }
            dest_.Damage(c.x, c.y, step_, step_);
        } else {
            CopyRect(dest_, c.x, c.y, step_, step_, source_, c.x, c.y);  // at the edges
        }
    }
    // The rows are scattered: ask for the pixels a few blocks ahead of the copy.
    constexpr size_t kAhead = 16;
    const size_t n = to_.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) {
            __builtin_prefetch(from_[k + kAhead]);
            __builtin_prefetch(to_[k + kAhead], 1);
        }
        for (int i = 0; i < step_; ++i) to_[k][i] = from_[k][i];
    }
    queued_.clear();
}

}  // namespace brisolo
