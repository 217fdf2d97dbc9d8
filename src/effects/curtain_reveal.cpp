#include <algorithm>
#include <cstring>

#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

namespace {

void CopyColumns(Surface& dest, const Surface& source, int32_t x0, int32_t x1, int16_t height) {
    if (x1 > x0) CopyRect(dest, x0, 0, x1 - x0, height, source, x0, 0);
}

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

// Both halves of a step, row by row: the same pixels as two overlapping CopyRect calls on
// dest (each row is moved with memmove, which reads before it writes), but each row is
// touched once, and every second step runs bottom-up so that the rows the step before
// left in the cache come first. The picture is larger than the cache; the moves are most
// of the effect's cost.
void SlideHalves(Surface& dest, Move left, Move right, int16_t height, bool bottomUp) {
    const int32_t limit = dest.Width();
    left = Clipped(left, limit);
    right = Clipped(right, limit);
    const int rows = std::min<int>(height, dest.Height());
    if (rows <= 0 || (left.length <= 0 && right.length <= 0)) return;
    for (int k = 0; k < rows; ++k) {
        uint32_t* row = dest.Row(bottomUp ? rows - 1 - k : k);
        if (left.length > 0)
            std::memmove(row + left.to, row + left.from, left.length * sizeof(uint32_t));
        if (right.length > 0)
            std::memmove(row + right.to, row + right.from, right.length * sizeof(uint32_t));
    }
    if (left.length > 0) dest.Moved(left.to, 0, left.length, rows, left.to - left.from, 0);
    if (right.length > 0) dest.Moved(right.to, 0, right.length, rows, right.to - right.from, 0);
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
        // The left half moves from x = step to 0, the right half from the column where the
        // step before put it to rightX.
        SlideHalves(dest, {0, step, sideWidth},
                    {rightX, RoundEven32(half + step * (i - 1)), rightWidth}, height, i % 2 == 0);
        // The strip of the new picture only grows: what the step before copied still
        // shows it unless a half was moved over it, so only the new columns at its two
        // sides are copied (the same picture for a fraction of the pixels).
        const int32_t gapEnd = sideWidth + 2 * i * step;
        const bool keptGap = shownEnd > shownStart && sideWidth <= shownStart && rightX >= shownEnd;
        if (keptGap) {
            CopyColumns(dest, source, sideWidth, std::min(gapEnd, shownStart), height);
            CopyColumns(dest, source, std::max(sideWidth, shownEnd), gapEnd, height);
        } else {
            CopyColumns(dest, source, sideWidth, gapEnd, height);
        }
        shownStart = std::max(sideWidth, 0);
        shownEnd = std::min(gapEnd, width);
        dest.Flush();
    }
}

}  // namespace brisolo
