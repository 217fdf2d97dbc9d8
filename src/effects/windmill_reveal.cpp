#include <algorithm>

#include "effects/block_grid.h"
#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

namespace {

// From block (x0, y0) to block (x1, y1) in samples + 1 samples, the same count for every
// line, so both lines of a step cover the longer side block by block. Sample j is
// round((x1 - x0) * j / samples + x0), and likewise for y. Each of the two lines has a
// track of its own: a line crosses mostly the blocks it crossed one step before.
bool DrawLine(BlockGrid& grid, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t samples,
              int track) {
    // Every sample rounds a point between the two end blocks, so it lies between them.
    if (!grid.Contains(x0, y0) || !grid.Contains(x1, y1)) return false;
    grid.CopyAlong(x0, x1 - x0, y0, y1 - y0, samples, samples, track);
    return true;
}

// False when the effect must end with a full copy.
bool Turn(Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
          int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
    BlockGrid grid(dest, source, width, height, step, env.walk);
    StepPacer pacer(env.clock, limitMs);
    const int32_t longer = std::max<int32_t>(width, height);
    const double blocks = static_cast<double>(longer) / step;
    const int32_t n = RoundEven32(blocks);
    if (n <= 0) return false;
    const int32_t msPerStep = MsPerStep(budgetMs, n);
    const int32_t last = n;
    const int32_t xR = RoundEven32(static_cast<double>(width) / step);
    const int32_t yB = RoundEven32(static_cast<double>(height) / step);
    // The shorter side's end points move at the scaled pace that brings them to the
    // corners in the same last step.
    const double heightPerWidth = static_cast<double>(height) / width;
    const double widthPerHeight = static_cast<double>(width) / height;

    for (int32_t i = 0; i <= last; ++i) {
        if (pacer.OverLimit()) return false;
        pacer.WaitUntilMs(pacer.StartMs() + int64_t{i} * msPerStep);
        int32_t a, b, c, e;
        if (width > height) {
            a = RoundEven32(heightPerWidth * i);
            b = RoundEven32((blocks - i) * heightPerWidth);
        } else {
            a = i;
            b = RoundEven32(blocks - i);
        }
        if (width < height) {
            c = RoundEven32((blocks - i) * widthPerHeight);
            e = RoundEven32(widthPerHeight * i);
        } else {
            c = RoundEven32(blocks - i);
            e = i;
        }
        if (!DrawLine(grid, 0, a, xR, b, longer, 0)) return false;
        if (!DrawLine(grid, c, 0, e, yB, longer, 1)) return false;
        grid.CopyQueued();
        dest.Flush();
    }
    return true;
}

}  // namespace

void WindmillReveal(Surface& dest, const Surface& source, int16_t width, int16_t height,
                    int16_t step, int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
    if (width <= 0 || height <= 0 || step <= 0 ||
        !Turn(dest, source, width, height, step, budgetMs, limitMs, env)) {
        FullCopy(dest, source, width, height);
    }
}

}  // namespace brisolo
