#pragma once

#include <cstdint>

#include "effects/surface.h"
#include "shell/clock.h"
#include "shell/random.h"

namespace brisolo {

// Lets the growing-rectangle reveal move and narrow the visible box (Picture2) while it
// runs; units are twips, as the box's position is.
class BoxShiftPort {
public:
    virtual ~BoxShiftPort() = default;
    virtual void ShiftBox(int leftDelta, int widthDelta) = 0;
};

// Everything an effect needs besides the two pictures.
struct EffectEnv {
    Clock& clock;
    RandomSource& random;
    BoxShiftPort* box = nullptr;  // only OutwardReveal uses it
    int16_t boxLeftStep = 0;
    int16_t boxWidthStep = 0;
};

// Dispatches on the effect index (0..5); any other value draws nothing.
// width and height are the new picture's size in pixels; the effect aims at budgetMs and
// is cut short after 2 * budgetMs with a full copy.
void RunTransition(int16_t transitionKind, Surface& dest, const Surface& source, int width,
                   int height, int32_t budgetMs, EffectEnv& env);

// The growing rectangle, also called directly by the show for display modes 5 and 6.
void OutwardReveal(Surface& dest, const Surface& source, int16_t width, int16_t height,
                   int16_t step, int32_t budgetMs, int32_t limitMs, EffectEnv& env);

}  // namespace brisolo
