#pragma once

#include <cstdint>
#include <iterator>

#include "base/clock.h"
#include "base/random.h"
#include "effects/block_walk.h"
#include "effects/surface.h"

namespace brisolo {

// Index of the ticked effect option (effekt).
enum class TransitionKind : int16_t {
    Circle = 0,
    Pixel = 1,
    Outward = 2,
    Curtain = 3,
    Windmill = 4,
    Lines = 5,
};

// Lets the growing-rectangle reveal move and narrow the visible box (Picture2) while it
// runs; units are twips, as the box's position is.
class BoxShiftPort {
  public:
    virtual ~BoxShiftPort() = default;
    // Adds leftDelta to the box's left edge, then widthDelta to its width. The width stops
    // at 0: the narrowing of a picture of about 4:3 outgrows the box near its last steps.
    virtual void ShiftBox(int leftDelta, int widthDelta) = 0;
};

// Everything an effect needs besides the two pictures.
struct EffectEnv {
    Clock& clock;
    RandomSource& random;
    BoxShiftPort* box = nullptr;  // only OutwardReveal uses it
    int16_t boxLeftStep = 0;
    int16_t boxWidthStep = 0;
    // The walk of the rays' and lines' block grids; the benchmark and the tests take the
    // narrower ones on any processor.
    BlockWalk walk = BlockWalk::Best;
};

// Dispatches on the effect index (0..5); any other value draws nothing.
// width and height are the new picture's size in pixels; the effect aims at budgetMs and
// is cut short after 2 * budgetMs with a full copy.
void RunTransition(int16_t transitionKind, Surface& dest, const Surface& source, int width,
                   int height, int32_t budgetMs, EffectEnv& env);

// The six effects share one calling contract: dest shows the old picture and is drawn on,
// source holds the new one at (0, 0); width and height are the new picture's size, step
// the block size (2), budgetMs the nominal duration and limitMs the point after which the
// effect ends with a full copy. Each step is flushed to the screen before the next wait.

// The growing rectangle, also called directly by the show for display modes 5 and 6.
void OutwardReveal(Surface& dest, const Surface& source, int16_t width, int16_t height,
                   int16_t step, int32_t budgetMs, int32_t limitMs, EffectEnv& env);

// A hand sweeping clockwise from twelve o'clock.
void CircleReveal(Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
                  int32_t budgetMs, int32_t limitMs, EffectEnv& env);

// A cross of two lines through the centre, turning from the diagonals to the diagonals.
void WindmillReveal(Surface& dest, const Surface& source, int16_t width, int16_t height,
                    int16_t step, int32_t budgetMs, int32_t limitMs, EffectEnv& env);

// The old picture parts at the centre line and slides out to both sides.
void CurtainReveal(Surface& dest, const Surface& source, int32_t width, int16_t height,
                   int16_t step, int32_t budgetMs, int32_t limitMs, EffectEnv& env);

// Bands of step rows combed in, the even ones from the right, the odd ones from the left.
void LinesReveal(Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
                 int32_t budgetMs, int32_t limitMs, EffectEnv& env);

// Random blocks, one new block per column and round.
void PixelReveal(Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
                 int32_t budgetMs, int32_t limitMs, EffectEnv& env);

// One effect: its option's caption and how it runs. width fits 16 bits here.
struct TransitionInfo {
    TransitionKind kind;
    const char* caption;
    void (*run)(Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
                int32_t budgetMs, int32_t limitMs, EffectEnv& env);
};

// The six effects, indexed by TransitionKind, in the order of their options.
inline constexpr TransitionInfo kTransitionTable[] = {
    {TransitionKind::Circle, "Kreis", &CircleReveal},
    {TransitionKind::Pixel, "Pixel", &PixelReveal},
    {TransitionKind::Outward, "> aussen", &OutwardReveal},
    {TransitionKind::Curtain, "Vorhang",
     [](Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
        int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
         CurtainReveal(dest, source, width, height, step, budgetMs, limitMs, env);
     }},
    {TransitionKind::Windmill, "Mühle", &WindmillReveal},
    {TransitionKind::Lines, "Zeilen", &LinesReveal},
};

inline constexpr int kTransitionCount = static_cast<int>(std::size(kTransitionTable));

static_assert(
    [] {
        for (int i = 0; i < kTransitionCount; ++i)
            if (static_cast<int>(kTransitionTable[i].kind) != i) return false;
        return true;
    }(),
    "the table is indexed by kind");

}  // namespace brisolo
