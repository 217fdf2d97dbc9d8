#include "effects/block_grid.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "effects/effect_math.h"

namespace brisolo {

namespace {

// Copies the block of kStep pixels (or `step` for 0) at (x, y), which lies inside the
// picture, through the table's rows, which the caller keeps in locals: the usual 2 x 2 block
// in two 8-byte moves, where a call of memcpy per row would cost more than its pixels.
template <int kStep>
inline void CopyBlock(const RowTable& table, uint32_t* const* dest, const uint32_t* const* source,
                      int x, int y, int step) {
    if constexpr (kStep == 2) {
        uint64_t pair;
        std::memcpy(&pair, source[y] + x, sizeof pair);
        std::memcpy(dest[y] + x, &pair, sizeof pair);
        std::memcpy(&pair, source[y + 1] + x, sizeof pair);
        std::memcpy(dest[y + 1] + x, &pair, sizeof pair);
    } else {
        table.Copy(x, y, step, step);
    }
}

// Sets bit k of ends (k = 1..n - 1) where block k does not lie beside block k - 1 in its row:
// packed as x | y << 16, that block is one more or one less. The reference for the vector
// form, which the plain walk takes.
void MarkRunEndsPlain(const uint32_t* packed, size_t n, uint64_t* ends) {
    for (size_t w = 0; w <= n / 64; ++w) {
        uint64_t mask = 0;
        for (size_t lane = w == 0 ? 1 : 0; lane < 64 && w * 64 + lane < n; ++lane) {
            const size_t k = w * 64 + lane;
            mask |= static_cast<uint64_t>(packed[k] - packed[k - 1] + 1 > 2u) << lane;
        }
        ends[w] = mask;
    }
}

// The walk a grid takes: Best only where the processor has AVX2.
BlockGrid::Walk ChooseWalk(BlockGrid::Walk asked) {
    if (!BRISOLO_WIDE_WALK) return BlockGrid::Walk::Plain;
    if (asked == BlockGrid::Walk::Best && !BlockGrid::HasWideWalk()) return BlockGrid::Walk::Narrow;
    return asked;
}

}  // namespace

bool BlockGrid::HasWideWalk() {
#if BRISOLO_WIDE_WALK
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

BlockGrid::BlockGrid(Surface& dest, const Surface& source, int width, int height, int step,
                     Walk walk)
    : dest_(dest),
      source_(source),
      step_(step),
      walk_(ChooseWalk(walk)),
      table_(dest, source),
      columns_(RoundEven32(static_cast<double>(width) / step + 5) + 1),
      rows_(RoundEven32(static_cast<double>(height) / step + 5) + 1),
      // One row to spare past the grid: LimitRowsTo() flags the rows from lastRow + 1 on.
      words_(rows_ / 64 + 1),
      bits_(static_cast<size_t>(columns_) * static_cast<size_t>(words_), 0) {}

void BlockGrid::LimitRowsTo(int lastRow) {
    summary_ = (words_ + 63) / 64;
    nonFull_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(summary_), 0);
    // The first row that counts as copied; the flag words always reach one row past the grid.
    const int past = std::clamp(lastRow + 1, 0, rows_);
    for (int bx = 0; bx < columns_; ++bx) {
        uint64_t* const column = &bits_[static_cast<size_t>(bx) * words_];
        uint64_t* const summary = &nonFull_[static_cast<size_t>(bx) * summary_];
        for (int w = 0; w < words_; ++w) {
            const int low = w * 64;
            if (past <= low)
                column[w] = ~uint64_t{0};
            else if (past < low + 64)
                column[w] |= ~uint64_t{0} << (past - low);
            if (~column[w]) summary[w / 64] |= uint64_t{1} << (w % 64);
        }
    }
    lastRow_ = past - 1;
}

int BlockGrid::FirstFreeAfterWord(int bx, int word) {
    const uint64_t* const column = &bits_[static_cast<size_t>(bx) * words_];
    uint64_t* const summary = &nonFull_[static_cast<size_t>(bx) * summary_];
    // The words after the start's first, then from word 0, which takes in the rows of the
    // start's word before the start.
    for (const auto& [first, end] : {std::pair{word + 1, words_}, std::pair{0, word + 1}}) {
        for (int w = first; w < end;) {
            const uint64_t left = summary[w / 64] & (~uint64_t{0} << (w % 64));
            if (!left) {
                w = (w | 63) + 1;
                continue;
            }
            const int found = (w & ~63) + std::countr_zero(left);
            if (found >= end) break;
            if (~column[found]) return found * 64 + std::countr_zero(~column[found]);
            // Filled by rays or lines since: the summary errs only this way, and learns.
            summary[found / 64] &= ~(uint64_t{1} << (found % 64));
            w = found + 1;
        }
    }
    return -1;
}

int BlockGrid::CopyFirstFree(const int* from, int count) {
    if (nonFull_.empty()) LimitRowsTo(rows_ - 1);
    count = std::clamp(count, 0, columns_);
    if (taken_.size() < takenCount_ + static_cast<size_t>(count))
        taken_.resize(takenCount_ + static_cast<size_t>(count));
    // Columns of up to 4096 rows, every picture but the tallest, have one summary word.
    if (summary_ == 1)
        return step_ == 2 ? CopyFirstFreeIn<1, 2>(from, count) : CopyFirstFreeIn<1, 0>(from, count);
    return step_ == 2 ? CopyFirstFreeIn<0, 2>(from, count) : CopyFirstFreeIn<0, 0>(from, count);
}

template <int kSummary, int kStep>
int BlockGrid::CopyFirstFreeIn(const int* from, int count) {
    // Everything in locals: through the members, every store to a flag word or a pixel would
    // reload them, and this loop is all the dissolve does.
    uint64_t* const bits = bits_.data();
    uint64_t* const nonFull = nonFull_.data();
    Block* const taken = taken_.data() + takenCount_;
    const size_t words = static_cast<size_t>(words_);
    const size_t summary = kSummary ? kSummary : static_cast<size_t>(summary_);
    const auto limit = static_cast<unsigned>(lastRow_ + 1);
    const int step = kStep ? kStep : step_;
    // Blocks in columns and rows from these on reach past the edge.
    const int columns = table_.Width() / step;
    const unsigned rows = static_cast<unsigned>(table_.Height() / step);
    uint32_t* const* const dest = table_.DestRows();
    const uint32_t* const* const source = table_.SourceRows();
    int bx = 0;
    for (; bx < count; ++bx) {
        uint64_t* const column = bits + static_cast<size_t>(bx) * words;
        // A start past the last row wraps to row 0 at once, as a walk down from it would.
        const int start = static_cast<int>(std::min(static_cast<unsigned>(from[bx]), limit));
        // Mostly the start's own word has a free row at or below it.
        const uint64_t free = ~column[start >> 6] >> (start & 63);
        int row;
        if (free) [[likely]] {
            row = start + std::countr_zero(free);
        } else if (kSummary == 1) {
            // The next word with room, else the first from row 0: a tenth of the blocks come
            // here, too many for a call. A word filled by a ray since is the call's to find.
            const int word = start >> 6;
            const uint64_t left = nonFull[bx];
            const uint64_t later = left & (~uint64_t{1} << word);
            const uint64_t pick = later ? later : left;
            const int found = std::countr_zero(pick);
            if (pick && ~column[found]) {
                row = found * 64 + std::countr_zero(~column[found]);
            } else {
                row = FirstFreeAfterWord(bx, word);
                if (row < 0) break;
            }
        } else {
            row = FirstFreeAfterWord(bx, start >> 6);
            if (row < 0) break;
        }
        uint64_t& word = column[row >> 6];
        const uint64_t now = word | uint64_t{1} << (row & 63);
        word = now;
        // A word fills once in 64 blocks of its column.
        if (now == ~uint64_t{0}) [[unlikely]] {
            const size_t summaryWord =
                static_cast<size_t>(bx) * summary + (kSummary == 1 ? 0 : row >> 12);
            nonFull[summaryWord] &= ~(uint64_t{1} << ((row >> 6) & 63));
        }
        taken[bx] = {static_cast<uint16_t>(bx), static_cast<uint16_t>(row)};
        if (bx >= columns || static_cast<unsigned>(row) >= rows) [[unlikely]]
            continue;  // ReportTaken() copies it clipped
        CopyBlock<kStep>(table_, dest, source, bx * step, row * step, step);
    }
    takenCount_ += static_cast<size_t>(bx);
    return bx;
}

void BlockGrid::CopyAlong(int x0, int dx, int y0, int dy, int divisor, int samples, int track) {
    // Room for the samples and for the vector walks' last full group of lanes.
    Reserve(static_cast<size_t>(samples) + kWideLanes + 1);
#if BRISOLO_WIDE_WALK
    if (walk_ != Walk::Plain) {
        CopyAlongVector(x0, dx, y0, dy, divisor, samples, track);
        return;
    }
#else
    (void)track;
#endif
    CopyAlongPlain(x0, dx, y0, dy, divisor, samples);
}

void BlockGrid::CopyAlongPlain(int x0, int dx, int y0, int dy, int divisor, int samples) {
    uint64_t* const bits = bits_.data();
    const size_t words = static_cast<size_t>(words_);
    // Local copies: the flag words are 64-bit like the queue's count, and through the
    // members every store to a word would reload the count. Without branches: most samples
    // fall on blocks copied before, irregularly, and mispredicted jumps would cost more than
    // writing the queue slot that the next block overwrites.
    Block* const queue = queued_.data();
    size_t count = queuedCount_;
    RoundedRamp x(dx, divisor, x0), y(dy, divisor, y0);
    for (int j = 0; j <= samples; ++j, x.Next(), y.Next()) {
        const int bx = x.Value(), by = y.Value();
        uint64_t& word = bits[static_cast<size_t>(bx) * words + static_cast<size_t>(by >> 6)];
        const uint64_t was = word;
        word = was | uint64_t{1} << (by & 63);
        queue[count] = {static_cast<uint16_t>(bx), static_cast<uint16_t>(by)};
        count += ((was >> (by & 63)) & 1u) ^ 1u;
    }
    queuedCount_ = count;
}

size_t BlockGrid::FindRunEnds(const Block* blocks, size_t n) {
    const auto* const packed = reinterpret_cast<const uint32_t*>(blocks);
    const size_t words = n / 64 + 1;
    if (ends_.size() < words) ends_.resize(words);
    uint64_t* const ends = ends_.data();
#if BRISOLO_WIDE_WALK
    if (walk_ != Walk::Plain)
        MarkRunEndsVector(packed, n, ends);
    else
        MarkRunEndsPlain(packed, n, ends);
#else
    MarkRunEndsPlain(packed, n, ends);
#endif
    ends[0] &= ~uint64_t{1};
    const uint64_t last = uint64_t{1} << (n & 63);
    ends[n / 64] = (ends[n / 64] & (last - 1)) | last;
    return words;
}

template <int kStep>
void BlockGrid::CopyBlocks(const Block* blocks, size_t n) {
    // Block by block in a loop of nothing but copies, so that the rows' cache misses
    // overlap; the blocks that reach past the right or bottom edge are copied clipped with
    // their run's damage. Everything in locals: through the members, every pixel store
    // would reload them. (Prefetching the blocks' rows ahead made the rays slower.)
    const int step = kStep ? kStep : step_;
    // Blocks in columns and rows from these on reach past the edge.
    const unsigned columns = static_cast<unsigned>(table_.Width() / step);
    const unsigned rows = static_cast<unsigned>(table_.Height() / step);
    uint32_t* const* const dest = table_.DestRows();
    const uint32_t* const* const source = table_.SourceRows();
    for (size_t k = 0; k < n; ++k) {
        const Block b = blocks[k];
        if (b.x >= columns || b.y >= rows) [[unlikely]]
            continue;
        CopyBlock<kStep>(table_, dest, source, b.x * step, b.y * step, step);
    }
}

template <int kStep>
void BlockGrid::ReportRuns(const Block* blocks, size_t n) {
    if (n == 0) return;
    const size_t words = FindRunEnds(blocks, n);
    const uint64_t* const ends = ends_.data();
    const int step = kStep ? kStep : step_, width = table_.Width(), height = table_.Height();
    // The blocks are distinct, so the blocks of a run go one way along their row, from its
    // first block to its last.
    size_t from = 0;
    for (size_t w = 0; w < words; ++w) {
        for (uint64_t bits = ends[w]; bits; bits &= bits - 1) {
            const size_t to = w * 64 + static_cast<size_t>(std::countr_zero(bits));
            const Block a = blocks[from], z = blocks[to - 1];
            const int x = std::min(a.x, z.x) * step, y = a.y * step;
            const int length = static_cast<int>(to - from) * step;
            from = to;
            if (x + length > width || y + step > height)
                CopyRect(dest_, x, y, length, step, source_, x, y);  // at the edges
            else
                dest_.Damage(x, y, length, step);
        }
    }
}

void BlockGrid::ReportTaken() {
    const size_t n = takenCount_;
    takenCount_ = 0;
    const int step = step_, width = table_.Width(), height = table_.Height();
    const Block* const taken = taken_.data();
    for (size_t k = 0; k < n;) {
        // Columns side by side that took the same row go out as one span.
        const Block first = taken[k];
        int right = first.x;
        for (++k; k < n && taken[k].y == first.y && taken[k].x == right + 1; ++k)
            right = taken[k].x;
        const int x = first.x * step, y = first.y * step;
        const int w = (right - first.x + 1) * step;
        if (x + w > width || y + step > height)
            CopyRect(dest_, x, y, w, step, source_, x, y);  // at the edges
        else
            dest_.Damage(x, y, w, step);
    }
}

void BlockGrid::CopyQueued() {
    ReportTaken();
    const size_t n = queuedCount_;
    queuedCount_ = 0;
    // The pixels first, then the damage of each run of them, in the same order.
    if (step_ == 2) {
        CopyBlocks<2>(queued_.data(), n);
        ReportRuns<2>(queued_.data(), n);
    } else {
        CopyBlocks<0>(queued_.data(), n);
        ReportRuns<0>(queued_.data(), n);
    }
}

}  // namespace brisolo
