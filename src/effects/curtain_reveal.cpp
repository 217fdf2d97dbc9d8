#include <algorithm>

#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

namespace {

void CopyColumns(Surface& dest, const Surface& source, int32_t x0, int32_t x1, int16_t height) {
    if (x1 > x0) CopyRect(dest, x0, 0, x1 - x0, height, source, x0, 0);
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
        // Both halves move within dest; CopyRect reads each source rectangle before it
        // writes, so the overlapping moves shift the old pixels intact.
        CopyRect(dest, 0, 0, sideWidth, height, dest, step, 0);
        CopyRect(dest, rightX, 0, rightWidth, height, dest, RoundEven32(half + step * (i - 1)),
                 0);
        // The strip of the new picture only grows: the part the step before copied still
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
