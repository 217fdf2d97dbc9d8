#include <algorithm>
#include <cstring>

#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

namespace {

// One horizontal move within dest: columns [from, from + length) to [to, to + length), both
// clipped to [0, limit), as CopyRect clips them.
struct Move {
    int32_t to, from, length;
};

Move Clipped(Move m, int32_t limit) {
    if (m.from < 0) m.length += m.from, m.to -= m.from, m.from = 0;
    if (m.to < 0) m.length += m.to, m.from -= m.to, m.to = 0;
    m.length = std::min({m.length, limit - m.from, limit - m.to});
    return m;
}

// Columns [from, to) of the new picture, copied to the same place.
struct Span {
    int32_t from, to;
};

// Clipped as CopyRect clips a copy between the two surfaces.
Span Clipped(Span span, int32_t limit) {
    return {std::max(span.from, 0), std::min(span.to, limit)};
}

// Both halves of a step and the new strip beside them, row by row: the same pixels as the
// overlapping CopyRect calls on dest (each row is moved with memmove, which reads before it
// writes) followed by the copies of the strip, but each row is touched once, while its ends
// are in the cache, and every second step runs bottom-up so that the rows the step before
// left in the cache come first. The picture is larger than the cache; the moves are most
// of the effect's cost.
void SlideHalves(Surface& dest, const Surface& source, Move left, Move right, Span strip1,
                 Span strip2, int16_t height, bool bottomUp) {
    const int32_t limit = dest.Width();
    left = Clipped(left, limit);
    right = Clipped(right, limit);
    const int rows = std::min<int>(height, dest.Height());
    const int32_t sourceLimit = std::min(limit, source.Width());
    strip1 = Clipped(strip1, sourceLimit);
    strip2 = Clipped(strip2, sourceLimit);
    const int stripRows = std::min(rows, source.Height());
    for (int k = 0; k < rows; ++k) {
        const int y = bottomUp ? rows - 1 - k : k;
        uint32_t* row = dest.Row(y);
        if (left.length > 0)
            std::memmove(row + left.to, row + left.from, left.length * sizeof(uint32_t));
        if (right.length > 0)
            std::memmove(row + right.to, row + right.from, right.length * sizeof(uint32_t));
        if (y >= stripRows) continue;
        const uint32_t* fresh = source.Row(y);
        for (const Span& span : {strip1, strip2})
            if (span.to > span.from)
                std::memcpy(row + span.from, fresh + span.from,
                            (span.to - span.from) * sizeof(uint32_t));
    }
    if (rows <= 0) return;
    if (left.length > 0) dest.Moved(left.to, 0, left.length, rows, left.to - left.from, 0);
    if (right.length > 0) dest.Moved(right.to, 0, right.length, rows, right.to - right.from, 0);
    if (stripRows <= 0) return;
    for (const Span& span : {strip1, strip2})
        if (span.to > span.from) dest.Damage(span.from, 0, span.to - span.from, stripRows);
}

}  // namespace

void CurtainReveal(Surface& dest, const Surface& source, int32_t width, int16_t height,
                   int16_t step, int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
    StepPacer pacer(env.clock, limitMs);
    const int32_t n = step > 0 ? RoundEven32(static_cast<double>(width) / step / 2) : 0;
    // Two pixels or less leave no half to slide: the new picture is simply put in place.
    if (n <= 0 || height <= 0) {
        FullCopy(dest, source, width, height);
        return;
    }
    const int32_t msPerStep = MsPerStep(budgetMs, n);
    const int32_t last = n;
    const double half = width / 2.0;
    int32_t shownStart = 0, shownEnd = 0;  // the strip the step before left showing

    for (int32_t i = 1; i <= last; ++i) {
        if (pacer.OverLimit()) {
            FullCopy(dest, source, width, height);
            return;
        }
        pacer.WaitUntilMs(pacer.StartMs() + int64_t{i} * msPerStep);
        const int32_t sideWidth = RoundEven32(half - step * i);
        const int32_t rightX = RoundEven32(half + step * i);
        // For an odd width both roundings go up and the right half would reach one column
        // past the picture; a box larger than the picture must not show it.
        const int32_t rightWidth = std::min(sideWidth, width - rightX);
        // The strip of the new picture only grows: what the step before copied still
        // shows it unless a half was moved over it, so only the new columns at its two
        // sides are copied (the same picture for a fraction of the pixels).
        const int32_t gapEnd = sideWidth + 2 * i * step;
        const bool keptGap = shownEnd > shownStart && sideWidth <= shownStart && rightX >= shownEnd;
        const Span strip1{sideWidth, keptGap ? std::min(gapEnd, shownStart) : gapEnd};
        const Span strip2 = keptGap ? Span{std::max(sideWidth, shownEnd), gapEnd} : Span{0, 0};
        // The left half moves from x = step to 0, the right half from the column where the
        // step before put it to rightX.
        SlideHalves(dest, source, {0, step, sideWidth},
                    {rightX, RoundEven32(half + step * (i - 1)), rightWidth}, strip1, strip2,
                    height, i % 2 == 0);
        shownStart = std::max(sideWidth, 0);
        shownEnd = std::min(gapEnd, width);
        dest.Flush();
    }
}

}  // namespace brisolo
