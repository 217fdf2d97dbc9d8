#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

void OutwardReveal(Surface& dest, const Surface& source, int16_t width, int16_t height,
                   int16_t step, int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
    StepPacer pacer(env.clock, limitMs);
    const int32_t n = step > 0 ? RoundEven32(static_cast<double>(height) / step) : 0;
    // A picture of one row or less has no steps to pace: it is simply put in place.
    if (n <= 0 || width <= 0) {
        FullCopy(dest, source, width, height);
        return;
    }
    const int32_t msPerStep = MsPerStep(budgetMs, n);
    const int16_t last = RoundEven16(static_cast<double>(height) / step / 2);
    const double ratio = static_cast<double>(width) / height;

    for (int16_t i = 0; i <= last; ++i) {
        if (pacer.OverLimit()) {
            FullCopy(dest, source, width, height);
            return;
        }
        pacer.WaitUntilMs(pacer.StartMs() + int64_t{i} * msPerStep);
        const auto d = static_cast<int16_t>(i * step);
        const int32_t x = RoundEven32(width / 2.0 - ratio * d);
        const int32_t y = RoundEven32(height / 2.0 - d);
        const int32_t w = RoundEven32(2 * (ratio * d));
        // 32 bits: at the largest 16-bit heights the last rectangle is one past 32767.
        const int32_t h = 2 * i * step;
        CopyRect(dest, x, y, w, h, source, x, y);
        // Written at every step, also for (0, 0): the box keeps its place then.
        if (env.box) env.box->ShiftBox(-env.boxLeftStep, -env.boxWidthStep);
        dest.Flush();
    }
}

}  // namespace brisolo
