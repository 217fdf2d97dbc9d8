#include <algorithm>

#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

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
        CopyRect(dest, sideWidth, 0, 2 * i * step, height, source, sideWidth, 0);
        dest.Flush();
    }
}

}  // namespace brisolo
