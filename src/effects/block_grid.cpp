#include "effects/block_grid.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "effects/effect_math.h"

#if BRISOLO_WIDE_WALK
#include <immintrin.h>
#endif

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
      wide_(walk == Walk::Best && HasWideWalk()),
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

int BlockGrid::SearchColumn(int bx, int from, int lastRow) const {
    const int below = FirstFree(bx, from, lastRow);
    if (below >= 0) return below;
    return FirstFree(bx, 0, std::min(from, lastRow + 1) - 1);
}

void BlockGrid::CopyAlong(int x0, int dx, int y0, int dy, int divisor, int samples) {
    // Room for the samples and for the wide walk's last full group of lanes.
    Reserve(static_cast<size_t>(samples) + kWideLanes + 1);
    uint64_t* const bits = bits_.data();
    const size_t words = static_cast<size_t>(words_);
#if BRISOLO_WIDE_WALK
    if (wide_) {
        const size_t first = queuedCount_, end = FindNewWide(x0, dx, y0, dy, divisor, samples);
        queuedCount_ = end;
        // The samples are monotone in x and in y, so a block recurs only in consecutive
        // samples, which the search drops: the blocks it found are distinct and can be
        // flagged afterwards.
        const Block* const queue = queued_.data();
        for (size_t k = first; k < end; ++k) {
            const Block b = queue[k];
            bits[static_cast<size_t>(b.x) * words + (b.y >> 6)] |= uint64_t{1} << (b.y & 63);
        }
        return;
    }
#endif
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

#if BRISOLO_WIDE_WALK

namespace {

// One coordinate of kWideLanes consecutive samples j .. j + 7, as RoundedRamp keeps it:
// whole part and twice the remainder less the divisor, all lanes moving 8 samples a step.
struct WideRamp {
    __m256i value, twice, stepWhole, stepTwice, divisorLess1, twiceDivisor;
};

[[gnu::target("avx2")]] WideRamp MakeWideRamp(int increment, int divisor, int offset) {
    alignas(32) int value[8], twice[8];
    for (int k = 0; k < 8; ++k) {
        const int product = increment * k;
        int whole = product / divisor, rest = product % divisor;
        if (rest < 0) {
            rest += divisor;
            --whole;
        }
        value[k] = offset + whole;
        twice[k] = 2 * rest - divisor;
    }
    int whole = 8 * increment / divisor, rest = 8 * increment % divisor;
    if (rest < 0) {
        rest += divisor;
        --whole;
    }
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(value)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(twice)),
            _mm256_set1_epi32(whole),
            _mm256_set1_epi32(2 * rest),
            _mm256_set1_epi32(divisor - 1),
            _mm256_set1_epi32(2 * divisor)};
}

// round() of each lane, halves to even.
[[gnu::target("avx2")]] inline __m256i Rounded(const WideRamp& r) {
    const __m256i up = _mm256_cmpgt_epi32(r.twice, _mm256_setzero_si256());
    const __m256i half = _mm256_cmpeq_epi32(r.twice, _mm256_setzero_si256());
    const __m256i odd = _mm256_and_si256(_mm256_and_si256(half, r.value), _mm256_set1_epi32(1));
    return _mm256_add_epi32(_mm256_sub_epi32(r.value, up), odd);
}

[[gnu::target("avx2")]] inline void Advance(WideRamp& r) {
    r.twice = _mm256_add_epi32(r.twice, r.stepTwice);
    const __m256i carry = _mm256_cmpgt_epi32(r.twice, r.divisorLess1);
    r.twice = _mm256_sub_epi32(r.twice, _mm256_and_si256(carry, r.twiceDivisor));
    r.value = _mm256_sub_epi32(_mm256_add_epi32(r.value, r.stepWhole), carry);
}

// For each mask of kept lanes, the kept lanes' numbers in order, one byte each.
constexpr auto kCompress = [] {
    std::array<uint64_t, 256> table{};
    for (int mask = 0; mask < 256; ++mask) {
        uint64_t lanes = 0;
        int n = 0;
        for (int k = 0; k < 8; ++k)
            if (mask >> k & 1) lanes |= uint64_t(k) << (8 * n++);
        table[static_cast<size_t>(mask)] = lanes;
    }
    return table;
}();

}  // namespace

[[gnu::target("avx2,popcnt")]] size_t BlockGrid::FindNewWide(int x0, int dx, int y0, int dy,
                                                             int divisor, int samples) {
    static_assert(sizeof(Block) == 4, "a block is x in the low and y in the high half-word");
    WideRamp x = MakeWideRamp(dx, divisor, x0), y = MakeWideRamp(dy, divisor, y0);
    const auto* const bits = reinterpret_cast<const int*>(bits_.data());
    auto* const queue = reinterpret_cast<uint32_t*>(queued_.data());
    const __m256i dwordsPerColumn = _mm256_set1_epi32(2 * words_);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i previousLane = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    __m256i j = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i last = _mm256_set1_epi32(samples);
    const __m256i eight = _mm256_set1_epi32(8);
    // The sample before the first: no block packs to all ones.
    __m256i before = _mm256_set1_epi32(-1);
    size_t count = queuedCount_;
    for (int group = 0; group <= samples; group += 8) {
        const __m256i bx = Rounded(x), by = Rounded(y);
        const __m256i inside = _mm256_cmpgt_epi32(_mm256_add_epi32(last, one), j);
        const __m256i packed = _mm256_or_si256(bx, _mm256_slli_epi32(by, 16));
        // Each lane's previous sample: the lanes moved up by one, the last group's last
        // sample in lane 0.
        const __m256i moved = _mm256_permutevar8x32_epi32(packed, previousLane);
        const __m256i previous = _mm256_blend_epi32(moved, before, 1);
        before = _mm256_permutevar8x32_epi32(packed, _mm256_set1_epi32(7));
        // Lanes past the last sample read the first flag word instead of past the grid.
        const __m256i index = _mm256_and_si256(
            inside,
            _mm256_add_epi32(_mm256_mullo_epi32(bx, dwordsPerColumn), _mm256_srli_epi32(by, 5)));
        const __m256i word = _mm256_i32gather_epi32(bits, index, 4);
        const __m256i flag = _mm256_and_si256(
            _mm256_srlv_epi32(word, _mm256_and_si256(by, _mm256_set1_epi32(31))), one);
        const __m256i copied =
            _mm256_or_si256(_mm256_cmpeq_epi32(flag, one), _mm256_cmpeq_epi32(packed, previous));
        const __m256i fresh = _mm256_andnot_si256(copied, inside);
        const unsigned mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(fresh)));
        const __m256i order =
            _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(kCompress[mask])));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(queue + count),
                            _mm256_permutevar8x32_epi32(packed, order));
        count += static_cast<size_t>(__builtin_popcount(mask));
        Advance(x);
        Advance(y);
        j = _mm256_add_epi32(j, eight);
    }
    return count;
}

#endif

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
        } else if (end <= copiedAhead_) {
            runs_.push_back({x, y, w, false});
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
    copiedAhead_ = 0;
    for (const Run& run : runs_) {
        if (run.clipped)
            CopyRect(dest_, run.x, run.y, run.w, step, source_, run.x, run.y);  // at the edges
        else
            dest_.Damage(run.x, run.y, run.w, step);
    }
}

}  // namespace brisolo
