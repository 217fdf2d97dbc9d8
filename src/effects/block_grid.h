#pragma once

#include <cstdint>
#include <vector>

#include "effects/surface.h"

namespace brisolo {

// Which step x step blocks an effect has copied already, so that rays and lines that
// cross the same block copy it once. Block (bx, by) starts at pixel (bx*step, by*step);
// the grid reaches five blocks past the picture on the right and at the bottom, where
// copies are clipped away.
//
// Copy() flags a block at once and queues its pixels; CopyQueued() moves them before the
// step is flushed. A step's blocks are scattered over the picture, and copying them in one
// tight run lets the processor fetch many of them at a time instead of one after another.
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
        return (Word(bx, by) >> (by & 63)) & 1u;
    }

    // Copies the block from source to dest unless it was copied before. False for a block
    // outside the grid: the effect has gone wrong and ends with a full copy.
    bool Copy(int bx, int by) {
        if (!Contains(bx, by)) return false;
        CopyInside(bx, by);
        return true;
    }

    // Copy() for a block known to lie inside the grid: the rays and lines check their two
    // end points once, and every sample between them lies between them.
    void CopyInside(int bx, int by) {
        uint64_t& word = Word(bx, by);
        const uint64_t bit = uint64_t{1} << (by & 63);
        if (!(word & bit)) {
            word |= bit;
            queued_.push_back({bx * step_, by * step_});
        }
    }

    // The first block of column bx, from row `from` on and wrapping to row 0 after row
    // `lastRow`, that has not been copied; -1 when rows 0 to lastRow are all copied.
    int NextFreeInColumn(int bx, int from, int lastRow) const;

    void CopyQueued();

private:
    // Column by column, 64 rows to a word: the dissolve searches down columns.
    uint64_t& Word(int bx, int by) { return bits_[static_cast<size_t>(bx) * words_ + (by >> 6)]; }
    const uint64_t& Word(int bx, int by) const {
        return bits_[static_cast<size_t>(bx) * words_ + (by >> 6)];
    }
    int FirstFree(int bx, int from, int to) const;

    struct Corner {
        int x, y;
    };
    Surface& dest_;
    const Surface& source_;
    int step_;
    int columns_;
    int rows_;
    int words_;
    std::vector<uint64_t> bits_;
    std::vector<Corner> queued_;
    // Row pointers of the queued blocks, gathered before any pixel moves.
    std::vector<uint32_t*> to_;
    std::vector<const uint32_t*> from_;
};

}  // namespace brisolo
