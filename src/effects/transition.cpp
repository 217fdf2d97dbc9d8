#include "effects/transition.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "effects/step_pacer.h"

namespace brisolo {

void RunTransition(int16_t transitionKind, Surface& dest, const Surface& source, int width,
                   int height, int32_t budgetMs, EffectEnv& env) {
    constexpr int16_t kStep = 2;
    if (transitionKind < 0 || transitionKind >= kTransitionCount) return;
    // The effects count in 16 bits; a picture that does not fit is simply put in place.
    constexpr int kMax = std::numeric_limits<int16_t>::max();
    if (width > kMax || height > kMax) {
        FullCopy(dest, source, width, height);
        return;
    }
    const auto w = static_cast<int16_t>(width);
    const auto h = static_cast<int16_t>(height);
    const auto limitMs = static_cast<int32_t>(
        std::min<int64_t>(2 * static_cast<int64_t>(budgetMs), std::numeric_limits<int32_t>::max()));
    dest.BeginSteps(source, width, height);
    kTransitionTable[transitionKind].run(dest, source, w, h, kStep, budgetMs, limitMs, env);
    dest.EndSteps();
}

}  // namespace brisolo
