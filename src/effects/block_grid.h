#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effects/block_walk.h"
#include "effects/surface.h"

// The vector walks (block_grid_simd.cpp): four samples at a time with SSE2, which every
// x86-64 processor has, and eight with AVX2, which the build cannot assume and is chosen at
// run time. -DBRISOLO_VECTOR_WALKS=OFF builds the plain walk alone.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(BRISOLO_NO_VECTOR_WALKS)
#define BRISOLO_WIDE_WALK 1
#else
#define BRISOLO_WIDE_WALK 0
#endif

namespace brisolo {

// Which step x step blocks an effect has copied already, so that rays and lines that
// cross the same block copy it once. Block (bx, by) starts at pixel (bx*step, by*step);
// the grid reaches five blocks past the picture on the right and at the bottom, where
// copies are clipped away.
//
// CopyFirstFree() flags a round of the dissolve's blocks and copies them at once; CopyAlong()
// flags a ray's or line's blocks and queues them; CopyQueued() has moved the pixels of every
// queued block when it returns, and has reported every block copied so far before the step
// is flushed. A ray or line queues its blocks in the order it meets them, and a round takes
// its columns left to right, so neighbours in one row follow each other and go out as one
// span of the row.
class BlockGrid {
  public:
    using Walk = BlockWalk;

    BlockGrid(Surface& dest, const Surface& source, int width, int height, int step,
              Walk walk = Walk::Best);

    // Whether this processor takes the eight-sample walk.
    static bool HasWideWalk();
    static constexpr int kTracks = 2;

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    bool Contains(int bx, int by) const {
        return bx >= 0 && by >= 0 && bx < columns_ && by < rows_;
    }
    // Only for blocks inside the grid.
    bool IsCopied(int bx, int by) const { return (Word(bx, by) >> (by & 63)) & 1u; }

    // Flags the samples j = 0..samples of a ray or line from block (x0, y0): sample j
    // is (x0 + round(dx * j / divisor), y0 + round(dy * j / divisor)), halves to even. The
    // rays and lines check their two end points once, and every sample between them lies
    // between them, so all must lie inside the grid.
    // The vector walks remember each track's last ray: a sample on the block of the same
    // sample of that ray was flagged by it. Consecutive rays of a sweep or lines of a turn
    // mostly share their samples' blocks, so giving them the same track spares most of the
    // flag tests; any track in 0..kTracks-1 gives the same result.
    void CopyAlong(int x0, int dx, int y0, int dy, int divisor, int samples, int track = 0);

    // The dissolve takes rows 0 to lastRow only: from now on the rows past it count as copied
    // for CopyFirstFree().
    void LimitRowsTo(int lastRow);
    // A round of the dissolve: for every column bx = 0..count-1, the first block not copied
    // yet from row from[bx] on, wrapping to row 0 after the grid's last row (those past
    // LimitRowsTo()'s count as copied); it is flagged and copied at once and reported by
    // CopyQueued(). Returns count, or the first column that had no block left, where the
    // round stopped.
    int CopyFirstFree(const int* from, int count);

    void CopyQueued();

  private:
    // Column by column, 64 rows to a word: the dissolve searches down columns.
    uint64_t& Word(int bx, int by) { return bits_[static_cast<size_t>(bx) * words_ + (by >> 6)]; }
    const uint64_t& Word(int bx, int by) const {
        return bits_[static_cast<size_t>(bx) * words_ + (by >> 6)];
    }
    // CopyFirstFree() past the word its start lies in: the first free row of the first word
    // after it that has one, else of the first such word from row 0; -1 when the column is full.
    int FirstFreeAfterWord(int bx, int word);
    // CopyFirstFree() with `kSummary` summary words per column, or any number for 0, and
    // blocks of kStep pixels, or step_ for 0.
    template <int kSummary, int kStep>
    int CopyFirstFreeIn(const int* from, int count);
    // Room in the queue for `blocks` more blocks and the spare slots.
    void Reserve(size_t blocks) {
        const size_t size = queuedCount_ + blocks + kSpareBlocks;
        if (queued_.size() < size) queued_.resize(size);
    }

    // Block coordinates fit 16 bits: the sides are 16-bit pixel counts.
    struct Block {
        uint16_t x, y;
    };
    static constexpr size_t kWideLanes = 8;
    // CopyAlong() one sample at a time: the reference walk.
    void CopyAlongPlain(int x0, int dx, int y0, int dy, int divisor, int samples);
#if BRISOLO_WIDE_WALK
    // CopyAlong() by the Best or Narrow walk, with the track's last ray.
    void CopyAlongVector(int x0, int dx, int y0, int dy, int divisor, int samples, int track);
    // FindRunEnds()'s marks four blocks at a time, the same as the plain loop sets.
    static void MarkRunEndsVector(const uint32_t* packed, size_t n, uint64_t* ends);
    // Queues the samples' blocks that are neither the sample before's block nor the block of
    // the same sample of the track's last ray, and records this ray's blocks in the track:
    // eight or four samples at a time; the new queue count. The blocks queued are distinct
    // and not yet tested against the flags.
    // Which coordinate of every sample repeats the track's last ray's: its ramp is the same,
    // and so is its rounding, so the track holds it.
    enum Kept { kKeepNone, kKeepX, kKeepY };
    template <int kKept>
    [[gnu::target("avx2,popcnt")]] size_t FindCandidatesWide(int x0, int dx, int y0, int dy,
                                                             int divisor, int samples,
                                                             uint32_t* track);
    template <int kKept>
    size_t FindCandidatesNarrow(int x0, int dx, int y0, int dy, int divisor, int samples,
                                uint32_t* track);
    // The four-sample walk with eight samples at a time in 16-bit lanes, for rays and lines
    // whose ramps fit them (kMaxHalfDivisor); the track as x and y arrays.
    template <int kKept>
    size_t FindCandidatesHalves(int x0, int dx, int y0, int dy, int divisor, int samples,
                                uint16_t* trackX, uint16_t* trackY);
    // A ramp's doubled remainder reaches three times its divisor before it is carried.
    static constexpr int kMaxHalfDivisor = 32767 / 3;
    static constexpr int kMaxHalfSamples = 32767 - 8;
#endif

    Surface& dest_;
    const Surface& source_;
    int step_;
    Walk walk_;
    RowTable table_;
    int columns_;
    int rows_;
    int words_;
    std::vector<uint64_t> bits_;
    // Per track, the packed blocks (x | y << 16) of its last ray's samples 0..samples,
    // further on those of rays before, or kNoBlock: every block in it is flagged. The
    // half-word walk keeps the same in two arrays, x and y apart (`halves`), and 0xffff in
    // both for no block.
    struct Track {
        std::vector<uint32_t> blocks;
        std::vector<uint16_t> xs, ys;
        bool halves = false;
        int x0 = 0, dx = 0, y0 = 0, dy = 0, divisor = 0, samples = -1;
    };
    Track tracks_[kTracks];
    static constexpr uint32_t kNoBlock = 0xffffffffu;
    // Reserve() keeps slots to spare past the queued blocks: they take the writes of samples
    // on blocks copied before, and FindRunEnds() reads four blocks at a time.
    static constexpr size_t kSpareBlocks = 4;
    std::vector<Block> queued_;
    size_t queuedCount_ = 0;
    // Where the runs of the blocks being reported end, a bit per block.
    std::vector<uint64_t> ends_;
    // Per column, a bit for each flag word that may still have a row CopyFirstFree() can
    // take, `summary_` words per column: cleared when the dissolve fills a word, and found
    // out when rays or lines did.
    std::vector<uint64_t> nonFull_;
    int summary_ = 0;
    int lastRow_ = 0;
    // CopyFirstFree()'s blocks, copied but not reported yet.
    std::vector<Block> taken_;
    size_t takenCount_ = 0;
    void ReportTaken();
    // Sets bit k of ends_ (k = 1..n) where a run of blocks side by side in one row ends
    // before block k, block n included, and clears the others; returns the count of words.
    size_t FindRunEnds(const Block* blocks, size_t n);
    // CopyQueued()'s two halves, for blocks of kStep pixels, or step_ for 0: the common 2 x 2
    // blocks take no multiplications. CopyBlocks() copies each block that lies wholly inside
    // the picture; ReportRuns() then reports each run of the blocks as one span, and copies
    // a span that reaches past the picture clipped instead.
    template <int kStep>
    void CopyBlocks(const Block* blocks, size_t n);
    template <int kStep>
    void ReportRuns(const Block* blocks, size_t n);
};

}  // namespace brisolo
