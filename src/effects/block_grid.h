#pragma once

#include <cstdint>
#include <vector>

#include "effects/surface.h"

namespace brisolo {

// Which step x step blocks an effect has copied already, so that rays and lines that
// cross the same block copy it once. Block (bx, by) starts at pixel (bx*step, by*step);
// the grid reaches five blocks past the picture on the right and at the bottom, where
// copies are clipped away.
class BlockGrid {
public:
    BlockGrid(Surface& dest, const Surface& source, int width, int height, int step);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    bool Contains(int bx, int by) const {
        return bx >= 0 && by >= 0 && bx < columns_ && by < rows_;
    }
    // Only for blocks inside the grid.
    bool IsCopied(int bx, int by) const {
        return flags_[static_cast<size_t>(by) * columns_ + bx] != 0;
    }

    // Copies the block from source to dest unless it was copied before. False for a block
    // outside the grid: the effect has gone wrong and ends with a full copy.
    bool Copy(int bx, int by) {
        if (!Contains(bx, by)) return false;
        uint8_t& flag = flags_[static_cast<size_t>(by) * columns_ + bx];
        if (flag) return true;
        CopyRect(dest_, bx * step_, by * step_, step_, step_, source_, bx * step_, by * step_);
        flag = 1;
        return true;
    }

private:
    Surface& dest_;
    const Surface& source_;
    int step_;
    int columns_;
    int rows_;
    std::vector<uint8_t> flags_;
};

}  // namespace brisolo
