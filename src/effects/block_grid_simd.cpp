// The vector walks of BlockGrid, for x86-64: the rays' samples eight at a time with AVX2,
// four (or eight in 16-bit lanes) with SSE2, and the run ends four blocks at a time. Each
// finds what the plain walk in block_grid.cpp finds, in the same order; the tests hold them
// to it. A build with -DBRISOLO_VECTOR_WALKS=OFF leaves this file empty.
#include "effects/block_grid.h"

#if BRISOLO_WIDE_WALK

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>

namespace brisolo {

namespace {

// floor(n / d) and the remainder, 0 <= rest < d.
void DivideDown(int n, int d, int& whole, int& rest) {
    whole = n / d;
    rest = n % d;
    if (rest < 0) {
        rest += d;
        --whole;
    }
}

// One coordinate of `lanes` consecutive samples j .. j + lanes - 1, as RoundedRamp keeps it:
// whole part and twice the remainder less the divisor, all lanes moving `lanes` samples a
// step.
struct LaneStart {
    alignas(32) int value[8];
    alignas(32) int twice[8];
    int stepWhole, stepTwice;
};

LaneStart StartLanes(int increment, int divisor, int offset, int lanes) {
    LaneStart start{};
    for (int k = 0; k < lanes; ++k) {
        int whole = 0, rest = 0;
        DivideDown(increment * k, divisor, whole, rest);
        start.value[k] = offset + whole;
        start.twice[k] = 2 * rest - divisor;
    }
    int rest = 0;
    DivideDown(lanes * increment, divisor, start.stepWhole, rest);
    start.stepTwice = 2 * rest;
    return start;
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

// The SSE2 ramps, in 32-bit lanes (four samples a step) or 16-bit ones (eight). In 16 bits
// the values are taken modulo 2^16, which keeps every block coordinate exact, and the
// doubled remainders stay below 3 * kMaxHalfDivisor.
template <int kBits>
struct SseLanes;

template <>
struct SseLanes<32> {
    static constexpr int kCount = 4;
    static __m128i Load(const int* v) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(v));
    }
    static __m128i Set(int v) { return _mm_set1_epi32(v); }
    static __m128i Add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
    static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi32(a, b); }
    static __m128i Greater(__m128i a, __m128i b) { return _mm_cmpgt_epi32(a, b); }
    static __m128i Equal(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
};

template <>
struct SseLanes<16> {
    static constexpr int kCount = 8;
    static __m128i Load(const int* v) {
        return _mm_setr_epi16(static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]),
                              static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3]),
                              static_cast<int16_t>(v[4]), static_cast<int16_t>(v[5]),
                              static_cast<int16_t>(v[6]), static_cast<int16_t>(v[7]));
    }
    static __m128i Set(int v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
    static __m128i Add(__m128i a, __m128i b) { return _mm_add_epi16(a, b); }
    static __m128i Sub(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
    static __m128i Greater(__m128i a, __m128i b) { return _mm_cmpgt_epi16(a, b); }
    static __m128i Equal(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
};

template <int kBits>
struct SseRamp {
    __m128i value, twice, stepWhole, stepTwice, divisorLess1, twiceDivisor;
};

template <int kBits>
SseRamp<kBits> MakeSseRamp(int increment, int divisor, int offset) {
    using L = SseLanes<kBits>;
    const LaneStart start = StartLanes(increment, divisor, offset, L::kCount);
    return {L::Load(start.value),    L::Load(start.twice), L::Set(start.stepWhole),
            L::Set(start.stepTwice), L::Set(divisor - 1),  L::Set(2 * divisor)};
}

// round() of each lane, halves to even.
template <int kBits>
inline __m128i Rounded(const SseRamp<kBits>& r) {
    using L = SseLanes<kBits>;
    const __m128i up = L::Greater(r.twice, _mm_setzero_si128());
    const __m128i half = L::Equal(r.twice, _mm_setzero_si128());
    const __m128i odd = _mm_and_si128(_mm_and_si128(half, r.value), L::Set(1));
    return L::Add(L::Sub(r.value, up), odd);
}

template <int kBits>
inline void Advance(SseRamp<kBits>& r) {
    using L = SseLanes<kBits>;
    r.twice = L::Add(r.twice, r.stepTwice);
    const __m128i carry = L::Greater(r.twice, r.divisorLess1);
    r.twice = L::Sub(r.twice, _mm_and_si128(carry, r.twiceDivisor));
    r.value = L::Sub(L::Add(r.value, r.stepWhole), carry);
}

// The kept lanes' count of each mask of eight.
constexpr auto kKeptCount = [] {
    std::array<uint8_t, 256> table{};
    for (int mask = 0; mask < 256; ++mask)
        table[static_cast<size_t>(mask)] =
            static_cast<uint8_t>(std::popcount(static_cast<unsigned>(mask)));
    return table;
}();

struct WideRamp {
    __m256i value, twice, stepWhole, stepTwice, divisorLess1, twiceDivisor;
};

[[gnu::target("avx2")]] WideRamp MakeWideRamp(int increment, int divisor, int offset) {
    const LaneStart start = StartLanes(increment, divisor, offset, 8);
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(start.value)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(start.twice)),
            _mm256_set1_epi32(start.stepWhole),
            _mm256_set1_epi32(start.stepTwice),
            _mm256_set1_epi32(divisor - 1),
            _mm256_set1_epi32(2 * divisor)};
}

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

// One group of eight samples from `group` on, for FindCandidatesWide(); kKeepX and kKeepY as
// there. Only the last group can reach past the ray's last sample: kPartial.
template <int kKept, bool kPartial>
[[gnu::target("avx2,popcnt"), gnu::always_inline]] inline void WideGroup(
    int group, int samples, const WideRamp& x, const WideRamp& y, uint32_t* track, uint32_t* queue,
    __m256i& before, size_t& count) {
    constexpr int kKeepX = 1, kKeepY = 2;
    auto* const slot = reinterpret_cast<__m256i*>(track + group);
    const __m256i earlier = _mm256_loadu_si256(slot);
    // The kept coordinate's half-words are the track's.
    __m256i packed;
    if constexpr (kKept == kKeepX)
        packed = _mm256_blend_epi16(earlier, _mm256_slli_epi32(Rounded(y), 16), 0xaa);
    else if constexpr (kKept == kKeepY)
        packed = _mm256_blend_epi16(Rounded(x), earlier, 0xaa);
    else
        packed = _mm256_or_si256(Rounded(x), _mm256_slli_epi32(Rounded(y), 16));
    // Each lane's previous sample: the lanes moved up by one, the last group's last sample
    // in lane 0.
    const __m256i moved =
        _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6));
    const __m256i previous = _mm256_blend_epi32(moved, before, 1);
    before = _mm256_permutevar8x32_epi32(packed, _mm256_set1_epi32(7));
    const __m256i known =
        _mm256_or_si256(_mm256_cmpeq_epi32(packed, earlier), _mm256_cmpeq_epi32(packed, previous));
    unsigned mask;
    if constexpr (kPartial) {
        const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(samples + 1 - group),
                                                  _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        // Samples past the last were not copied: the track keeps what it had there.
        _mm256_storeu_si256(slot, _mm256_blendv_epi8(earlier, packed, inside));
        mask = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(known, inside))));
    } else {
        _mm256_storeu_si256(slot, packed);
        mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(known))) ^ 0xffu;
    }
    const __m256i order =
        _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(kCompress[mask])));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(queue + count),
                        _mm256_permutevar8x32_epi32(packed, order));
    count += static_cast<size_t>(__builtin_popcount(mask));
}

}  // namespace

template <int kKept>
[[gnu::target("avx2,popcnt")]] size_t BlockGrid::FindCandidatesWide(int x0, int dx, int y0, int dy,
                                                                    int divisor, int samples,
                                                                    uint32_t* track) {
    static_assert(sizeof(Block) == 4, "a block is x in the low and y in the high half-word");
    static_assert(kKeepX == 1 && kKeepY == 2, "WideGroup() numbers them so too");
    WideRamp x{}, y{};
    if (kKept != kKeepX) x = MakeWideRamp(dx, divisor, x0);
    if (kKept != kKeepY) y = MakeWideRamp(dy, divisor, y0);
    auto* const queue = reinterpret_cast<uint32_t*>(queued_.data());
    // The sample before the first: no block packs to all ones.
    __m256i before = _mm256_set1_epi32(-1);
    size_t count = queuedCount_;
    int group = 0;
    for (; group + 7 <= samples; group += 8) {
        WideGroup<kKept, false>(group, samples, x, y, track, queue, before, count);
        if (kKept != kKeepX) Advance(x);
        if (kKept != kKeepY) Advance(y);
    }
    if (group <= samples) WideGroup<kKept, true>(group, samples, x, y, track, queue, before, count);
    return count;
}

template <int kKept>
size_t BlockGrid::FindCandidatesNarrow(int x0, int dx, int y0, int dy, int divisor, int samples,
                                       uint32_t* track) {
    SseRamp<32> x{}, y{};
    if (kKept != kKeepX) x = MakeSseRamp<32>(dx, divisor, x0);
    if (kKept != kKeepY) y = MakeSseRamp<32>(dy, divisor, y0);
    auto* const queue = reinterpret_cast<uint32_t*>(queued_.data());
    __m128i j = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i end = _mm_set1_epi32(samples + 1);
    const __m128i four = _mm_set1_epi32(4);
    // Lane 0: the sample before the first, which no block packs to.
    __m128i before = _mm_cvtsi32_si128(-1);
    alignas(16) uint32_t lanes[4];
    size_t count = queuedCount_;
    for (int group = 0; group <= samples; group += 4) {
        auto* const slot = reinterpret_cast<__m128i*>(track + group);
        const __m128i earlier = _mm_loadu_si128(slot);
        __m128i packed;
        if constexpr (kKept == kKeepX)
            packed = _mm_or_si128(_mm_and_si128(earlier, _mm_set1_epi32(0xffff)),
                                  _mm_slli_epi32(Rounded(y), 16));
        else if constexpr (kKept == kKeepY)
            packed = _mm_or_si128(_mm_andnot_si128(_mm_set1_epi32(0xffff), earlier), Rounded(x));
        else
            packed = _mm_or_si128(Rounded(x), _mm_slli_epi32(Rounded(y), 16));
        const __m128i inside = _mm_cmpgt_epi32(end, j);
        const __m128i previous = _mm_or_si128(_mm_slli_si128(packed, 4), before);
        before = _mm_srli_si128(packed, 12);
        _mm_storeu_si128(
            slot, _mm_or_si128(_mm_and_si128(inside, packed), _mm_andnot_si128(inside, earlier)));
        const __m128i known =
            _mm_or_si128(_mm_cmpeq_epi32(packed, earlier), _mm_cmpeq_epi32(packed, previous));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(known, inside))));
        if (kKept != kKeepX) Advance(x);
        if (kKept != kKeepY) Advance(y);
        j = _mm_add_epi32(j, four);
        // Most groups near the centre keep nothing.
        if (mask == 0) continue;
        // Four stores whatever the mask: the next group overwrites those past the kept lanes.
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), packed);
        const uint64_t order = kCompress[mask];
        queue[count] = lanes[order & 3];
        queue[count + 1] = lanes[(order >> 8) & 3];
        queue[count + 2] = lanes[(order >> 16) & 3];
        queue[count + 3] = lanes[(order >> 24) & 3];
        // The kept lanes' count, four bits per mask: no popcnt instruction below AVX2.
        count += (0x4332322132212110ull >> (4 * mask)) & 0xf;
    }
    return count;
}

template <int kKept>
size_t BlockGrid::FindCandidatesHalves(int x0, int dx, int y0, int dy, int divisor, int samples,
                                       uint16_t* trackX, uint16_t* trackY) {
    SseRamp<16> x{}, y{};
    if (kKept != kKeepX) x = MakeSseRamp<16>(dx, divisor, x0);
    if (kKept != kKeepY) y = MakeSseRamp<16>(dy, divisor, y0);
    auto* const queue = reinterpret_cast<uint32_t*>(queued_.data());
    __m128i j = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i end = _mm_set1_epi16(static_cast<int16_t>(samples + 1));
    const __m128i eight = _mm_set1_epi16(8);
    // Lane 0: the sample before the first, which no block is.
    __m128i beforeX = _mm_cvtsi32_si128(0xffff), beforeY = beforeX;
    alignas(16) uint32_t lanes[8];
    size_t count = queuedCount_;
    for (int group = 0; group <= samples; group += 8) {
        auto* const slotX = reinterpret_cast<__m128i*>(trackX + group);
        auto* const slotY = reinterpret_cast<__m128i*>(trackY + group);
        const __m128i earlierX = _mm_loadu_si128(slotX), earlierY = _mm_loadu_si128(slotY);
        const __m128i bx = kKept == kKeepX ? earlierX : Rounded(x);
        const __m128i by = kKept == kKeepY ? earlierY : Rounded(y);
        const __m128i inside = _mm_cmpgt_epi16(end, j);
        const __m128i previousX = _mm_or_si128(_mm_slli_si128(bx, 2), beforeX);
        const __m128i previousY = _mm_or_si128(_mm_slli_si128(by, 2), beforeY);
        beforeX = _mm_srli_si128(bx, 14);
        beforeY = _mm_srli_si128(by, 14);
        // Samples past the last were not copied: the track keeps what it had there. A kept
        // coordinate is the track's own.
        if (kKept != kKeepX)
            _mm_storeu_si128(
                slotX, _mm_or_si128(_mm_and_si128(inside, bx), _mm_andnot_si128(inside, earlierX)));
        if (kKept != kKeepY)
            _mm_storeu_si128(
                slotY, _mm_or_si128(_mm_and_si128(inside, by), _mm_andnot_si128(inside, earlierY)));
        __m128i same;
        if constexpr (kKept == kKeepX)
            same = _mm_cmpeq_epi16(by, earlierY);
        else if constexpr (kKept == kKeepY)
            same = _mm_cmpeq_epi16(bx, earlierX);
        else
            same = _mm_and_si128(_mm_cmpeq_epi16(bx, earlierX), _mm_cmpeq_epi16(by, earlierY));
        const __m128i repeated =
            _mm_and_si128(_mm_cmpeq_epi16(bx, previousX), _mm_cmpeq_epi16(by, previousY));
        const __m128i fresh = _mm_andnot_si128(_mm_or_si128(same, repeated), inside);
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(fresh, _mm_setzero_si128())));
        if (kKept != kKeepX) Advance(x);
        if (kKept != kKeepY) Advance(y);
        j = _mm_add_epi16(j, eight);
        // Most groups near the centre keep nothing.
        if (mask == 0) continue;
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_unpacklo_epi16(bx, by));
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), _mm_unpackhi_epi16(bx, by));
        // Eight stores whatever the mask: the next group overwrites those past the kept lanes.
        const uint64_t order = kCompress[mask];
        uint32_t* const to = queue + count;
        to[0] = lanes[order & 7];
        to[1] = lanes[(order >> 8) & 7];
        to[2] = lanes[(order >> 16) & 7];
        to[3] = lanes[(order >> 24) & 7];
        to[4] = lanes[(order >> 32) & 7];
        to[5] = lanes[(order >> 40) & 7];
        to[6] = lanes[(order >> 48) & 7];
        to[7] = lanes[(order >> 56) & 7];
        count += kKeptCount[mask];
    }
    return count;
}

void BlockGrid::CopyAlongVector(int x0, int dx, int y0, int dy, int divisor, int samples,
                                int track) {
    uint64_t* const bits = bits_.data();
    const size_t words = static_cast<size_t>(words_);
    Track& last = tracks_[track];
    const bool halves =
        walk_ == Walk::Narrow && divisor <= kMaxHalfDivisor && samples <= kMaxHalfSamples;
    const size_t length = static_cast<size_t>(samples) + kWideLanes + 1;
    if (halves != last.halves) {
        // What the track holds in the other form says nothing to this walk.
        last.halves = halves;
        last.samples = -1;
        std::fill(last.blocks.begin(), last.blocks.end(), kNoBlock);
        std::fill(last.xs.begin(), last.xs.end(), uint16_t{0xffff});
        std::fill(last.ys.begin(), last.ys.end(), uint16_t{0xffff});
    }
    if (halves && last.xs.size() < length) {
        last.xs.resize(length, 0xffff);
        last.ys.resize(length, 0xffff);
    } else if (!halves && last.blocks.size() < length) {
        last.blocks.resize(length, kNoBlock);
    }
    const bool sameX =
        samples <= last.samples && x0 == last.x0 && dx == last.dx && divisor == last.divisor;
    const bool sameY =
        samples <= last.samples && y0 == last.y0 && dy == last.dy && divisor == last.divisor;
    // The last ray again, or a part of it: every sample lies on a block it flagged.
    if (sameX && sameY) return;
    last.x0 = x0, last.dx = dx, last.y0 = y0, last.dy = dy;
    last.divisor = divisor, last.samples = samples;
    uint32_t* const blocks = last.blocks.data();
    const size_t first = queuedCount_;
    size_t candidates;
    if (walk_ == Walk::Best)
        candidates = sameY ? FindCandidatesWide<kKeepY>(x0, dx, y0, dy, divisor, samples, blocks)
                     : sameX
                         ? FindCandidatesWide<kKeepX>(x0, dx, y0, dy, divisor, samples, blocks)
                         : FindCandidatesWide<kKeepNone>(x0, dx, y0, dy, divisor, samples, blocks);
    else if (halves)
        candidates = sameY   ? FindCandidatesHalves<kKeepY>(x0, dx, y0, dy, divisor, samples,
                                                          last.xs.data(), last.ys.data())
                     : sameX ? FindCandidatesHalves<kKeepX>(x0, dx, y0, dy, divisor, samples,
                                                            last.xs.data(), last.ys.data())
                             : FindCandidatesHalves<kKeepNone>(x0, dx, y0, dy, divisor, samples,
                                                               last.xs.data(), last.ys.data());
    else
        candidates =
            sameY   ? FindCandidatesNarrow<kKeepY>(x0, dx, y0, dy, divisor, samples, blocks)
            : sameX ? FindCandidatesNarrow<kKeepX>(x0, dx, y0, dy, divisor, samples, blocks)
                    : FindCandidatesNarrow<kKeepNone>(x0, dx, y0, dy, divisor, samples, blocks);
    // The candidates that are not flagged yet stay in the queue, in order, and are
    // flagged at once. Without branches, as below. The samples are monotone in x and in
    // y, so a block recurs only in consecutive samples, which the search drops: the
    // candidates are distinct, and flagging one changes no later one's test.
    // Packed as the vector walks wrote them: in halves, the compiler moves each block
    // through a vector register.
    auto* const queue = reinterpret_cast<uint32_t*>(queued_.data());
    size_t count = first;
    for (size_t k = first; k < candidates; ++k) {
        const uint32_t b = queue[k];
        const uint32_t bx = b & 0xffff, by = b >> 16;
        uint64_t& word = bits[bx * words + (by >> 6)];
        const uint64_t was = word;
        word = was | uint64_t{1} << (by & 63);
        queue[count] = b;
        count += ((was >> (by & 63)) & 1u) ^ 1u;
    }
    queuedCount_ = count;
}

void BlockGrid::MarkRunEndsVector(const uint32_t* packed, size_t n, uint64_t* ends) {
    for (size_t w = 0; w <= n / 64; ++w) {
        uint64_t mask = 0;
        // Four blocks at a time; lanes past n read the spare slots and are cut off below.
        const __m128i one = _mm_set1_epi32(1), minusOne = _mm_set1_epi32(-1);
        for (size_t lane = 0; lane < 64 && w * 64 + lane < n; lane += 4) {
            const size_t k = w * 64 + lane;
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + k));
            // Block 0 has none before it; its lane is cut off below.
            const __m128i before =
                k == 0 ? _mm_slli_si128(block, 4)
                       : _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + k - 1));
            const __m128i step = _mm_sub_epi32(block, before);
            const __m128i beside =
                _mm_or_si128(_mm_cmpeq_epi32(step, one), _mm_cmpeq_epi32(step, minusOne));
            mask |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(beside)) ^ 0xf) << lane;
        }
        ends[w] = mask;
    }
}

}  // namespace brisolo

#endif
