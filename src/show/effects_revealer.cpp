/*
 * Passes the show's reveals on to the drawing functions of the same names, bundling the clock, the
 * random source and, for the outward reveal, the box to be moved into an EffectEnv that lives for
 * one call.
 */
#include "show/show_stage.h"

namespace brisolo {

void EffectsRevealer::RunTransition(int16_t transitionKind, Surface& dest, const Surface& source,
                                    int width, int height, int32_t budgetMs) {
    // The selectable effects never move the box: their shift pair is always (0, 0).
    EffectEnv env{clock_, random_, nullptr, 0, 0};
    // Unqualified, the name would find this member function instead of the free one.
    brisolo::RunTransition(transitionKind, dest, source, width, height, budgetMs, env);
}

void EffectsRevealer::OutwardReveal(Surface& dest, const Surface& source, int16_t width,
                                    int16_t height, int16_t step, int32_t budgetMs, int32_t limitMs,
                                    BoxShiftPort& box, int16_t boxLeftStep, int16_t boxWidthStep) {
    EffectEnv env{clock_, random_, &box, boxLeftStep, boxWidthStep};
    brisolo::OutwardReveal(dest, source, width, height, step, budgetMs, limitMs, env);
}

}  // namespace brisolo
