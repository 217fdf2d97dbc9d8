#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

void LinesReveal(Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
                 int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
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
    const RowTable rows(dest, source);

    for (int16_t i = 0; i <= last; ++i) {
        if (pacer.OverLimit()) {
            FullCopy(dest, source, width, height);
            return;
        }
        pacer.WaitUntilMs(pacer.StartMs() + int64_t{i} * msPerStep);
        // After step i the even bands show the new picture from width - i * step to the
        // right edge and the odd bands from the left edge to i * step. What earlier steps
        // uncovered already shows the new picture, so only the newest step-wide piece of
        // each band is copied: the same picture at every step for a fraction of the pixels
        // (and of the screen updates). Step 0 uncovers nothing; band pairs below the picture
        // (odd heights) are clipped away.
        if (i > 0) {
            const int32_t evenX = width - i * step;
            const int32_t oddX = (i - 1) * step;
            // Piece j of the even bands and piece j of the odd ones, in the order they go out.
            const auto eachPiece = [&](const auto& piece) {
                for (int32_t j = 0; j <= pairs; ++j) {
                    piece(evenX, 2 * j * step);
                    piece(oddX, (2 * j + 1) * step);
                }
            };
            // The pixels first, in a loop of nothing but copies, so that the rows' cache
            // misses overlap; then, in the same order, the damage of each piece, and the
            // pieces cut by an edge through the clipping copy. Different surfaces only:
            // within one the pieces could overlap what later ones read.
            const bool apart = &dest != &source;
            if (apart)
                eachPiece([&](int32_t x, int32_t y) {
                    if (rows.Inside(x, y, step, step)) rows.Copy(x, y, step, step);
                });
            eachPiece([&](int32_t x, int32_t y) {
                if (apart && rows.Inside(x, y, step, step))
                    dest.Damage(x, y, step, step);
                else
                    CopyRect(dest, x, y, step, step, source, x, y);
            });
        }
        dest.Flush();
    }
}

}  // namespace brisolo
