#include <cmath>
#include <vector>

#include "effects/block_grid.h"
#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

namespace {

// False when the effect must end with a full copy.
bool Dissolve(Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
              int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
    dest.ExpectScatteredSteps();
    BlockGrid grid(dest, source, width, height, step, env.walk);
    StepPacer pacer(env.clock, limitMs);
    const double q = static_cast<double>(height) / step;
    const int32_t n = RoundEven32(q);
    if (n <= 0) return false;
    const int32_t msPerStep = MsPerStep(budgetMs, n);
    // Seeded anew at every start, so two runs normally dissolve in different orders.
    env.random.Seed(static_cast<uint64_t>(env.clock.NowUs()));
    const int16_t rounds = RoundEven16(q);
    const int16_t cols = RoundEven16(static_cast<double>(width) / step);
    // A probe that passes q wraps; the rows up to floor(q) are the ones it can stop at.
    const int lastRow = static_cast<int>(std::floor(q));
    std::vector<double> draws(static_cast<size_t>(cols) + 1);
    std::vector<int> starts(static_cast<size_t>(cols) + 1);
    grid.LimitRowsTo(lastRow);

    for (int16_t k = 0; k <= rounds; ++k) {
        if (pacer.OverLimit()) return false;
        pacer.WaitUntilMs(pacer.StartMs() + int64_t{k} * msPerStep);
        // A round's numbers in one call. Each round gives every column one block of rows 0 to
        // lastRow, so a round past them finds its first column full and uses one number only.
        const size_t numbers = k <= lastRow ? draws.size() : 1;
        env.random.Fill(draws.data(), numbers);
        // u * q is never negative, so cutting off the fraction is floor().
        for (size_t c = 0; c < numbers; ++c)
            starts[c] = static_cast<int16_t>(static_cast<int>(draws[c] * q));
        // Each column walks down to its next free block, wrapping to row 0 after the last
        // row not above q; a column with none left (heights where q ends in .5) ends the
        // effect.
        const bool full = grid.CopyFirstFree(starts.data(), cols + 1) <= cols;
        grid.CopyQueued();
        if (full) return false;
        dest.Flush();
    }
    return true;
}

}  // namespace

void PixelReveal(Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
                 int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
    if (width <= 0 || height <= 0 || step <= 0 ||
        !Dissolve(dest, source, width, height, step, budgetMs, limitMs, env)) {
        FullCopy(dest, source, width, height);
    }
}

}  // namespace brisolo
