#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

void LinesReveal(Surface& dest, const Surface& source, int16_t width, int16_t height,
                 int16_t step, int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
    StepPacer pacer(env.clock, limitMs);
    const int32_t n = step > 0 ? RoundEven32(static_cast<double>(width) / step) : 0;
    // A picture one pixel wide has no steps to pace: it is simply put in place.
    if (n <= 0 || height <= 0) {
        FullCopy(dest, source, width, height);
        return;
    }
    const int32_t msPerStep = MsPerStep(budgetMs, n);
    const int16_t last = RoundEven16(static_cast<double>(width) / step);
    const int16_t pairs = RoundEven16(static_cast<double>(height) / step / 2);

    for (int16_t i = 0; i <= last; ++i) {
        if (pacer.OverLimit()) {
            FullCopy(dest, source, width, height);
            return;
        }
        pacer.WaitUntilMs(pacer.StartMs() + int64_t{i} * msPerStep);
        const int32_t reach = i * step;
        // Every band is copied again from its edge, one step longer than before; the band
        // pairs below the picture (odd heights) are clipped away.
        for (int32_t j = 0; j <= pairs; ++j) {
            const int32_t even = 2 * j * step;
            const int32_t odd = (2 * j + 1) * step;
            CopyRect(dest, width - reach, even, width, step, source, width - reach, even);
            CopyRect(dest, 0, odd, reach, step, source, 0, odd);
        }
        dest.Flush();
    }
}

}  // namespace brisolo
