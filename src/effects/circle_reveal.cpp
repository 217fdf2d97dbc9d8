#include "effects/block_grid.h"
#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

namespace {

class ClockSweep {
  public:
    ClockSweep(Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
               int32_t limitMs, EffectEnv& env)
        : dest_(dest),
          width_(width),
          height_(height),
          grid_(dest, source, width, height, step, env.walk),
          pacer_(env.clock, limitMs),
          cx_(RoundEven16(static_cast<double>(width) / step / 2)),
          cy_(RoundEven16(static_cast<double>(height) / step / 2)) {}

    // False when the sweep must end with a full copy: over the time limit, or a ray that
    // cannot be drawn.
    bool Run(int16_t step, int32_t budgetMs) {
        const int16_t xEnd = RoundEven16(static_cast<double>(width_) / step);
        const int16_t yEnd = RoundEven16(static_cast<double>(height_) / step);
        // 32 bits: twice a 16-bit side does not fit in 16.
        const int32_t total = RoundEven32((2.0 * width_ + 2.0 * height_) / step);
        if (total <= 0) return false;
        msPerStep_ = MsPerStep(budgetMs, total);
        const int64_t t0 = pacer_.StartMs();

        // Phase 1 counts from the start with x from cx, so the hand pauses before it moves.
        for (int16_t x = cx_; x <= xEnd; ++x) {
            if (!Step(t0 + int64_t{x} * msPerStep_, x, 0, height_)) return false;
        }
        const int64_t t1 = pacer_.NowMs();
        for (int16_t y = 0; y <= yEnd; ++y) {
            if (!Step(t1 + int64_t{y} * msPerStep_, xEnd, y, width_)) return false;
        }
        // Phases 3 and 4 count with the unrounded block count, so their first ray may be
        // due a fraction of a step before the phase began.
        const int64_t t2 = pacer_.NowMs();
        const double columns = static_cast<double>(width_) / step;
        for (int16_t x = xEnd; x >= 0; --x) {
            if (!StepAt(t2 + (columns - x) * msPerStep_, x, yEnd, height_)) return false;
        }
        const int64_t t3 = pacer_.NowMs();
        const double rows = static_cast<double>(height_) / step;
        for (int16_t y = yEnd; y >= 0; --y) {
            if (!StepAt(t3 + (rows - y) * msPerStep_, 0, y, width_)) return false;
        }
        const int64_t t4 = pacer_.NowMs();
        for (int16_t x = 0; x <= cx_; ++x) {
            if (!Step(t4 + int64_t{x} * msPerStep_, x, 0, height_)) return false;
        }
        return true;
    }

  private:
    bool Step(int64_t dueMs, int ex, int ey, int length) {
        if (pacer_.OverLimit()) return false;
        pacer_.WaitUntilMs(dueMs);
        return Ray(ex, ey, length);
    }

    bool StepAt(double dueMs, int ex, int ey, int length) {
        if (pacer_.OverLimit()) return false;
        pacer_.WaitUntilFractionalMs(dueMs);
        return Ray(ex, ey, length);
    }

    // From the centre block to edge block (ex, ey) in round(length / 2) + 1 samples:
    // sample j is round((ex - cx) * j / (length / 2) + cx), the product exact, and likewise
    // for y; dividing by length / 2 is multiplying the product by 2 / length.
    bool Ray(int ex, int ey, int length) {
        if (length == 0) return false;
        const int16_t m = RoundEven16(length / 2.0);
        // The samples run straight from the centre to the last one, which may lie a block
        // past the edge block: when both ends are inside the grid, all samples are.
        const double half = length / 2.0;
        if (!grid_.Contains(cx_, cy_) || !grid_.Contains(RoundEven32((ex - cx_) * m / half + cx_),
                                                         RoundEven32((ey - cy_) * m / half + cy_)))
            return false;
        // Sample j of m is round((e - c) * j / (length / 2) + c) = round(2 (e - c) j / length + c);
        // the sample count and the divisor differ here.
        grid_.CopyAlong(cx_, 2 * (ex - cx_), cy_, 2 * (ey - cy_), length, m);
        grid_.CopyQueued();
        dest_.Flush();
        return true;
    }

    Surface& dest_;
    int16_t width_;
    int16_t height_;
    BlockGrid grid_;
    StepPacer pacer_;
    int16_t cx_;
    int16_t cy_;
    int32_t msPerStep_ = 0;
};

}  // namespace

void CircleReveal(Surface& dest, const Surface& source, int16_t width, int16_t height, int16_t step,
                  int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
    if (width <= 0 || height <= 0 || step <= 0) {
        FullCopy(dest, source, width, height);
        return;
    }
    ClockSweep sweep(dest, source, width, height, step, limitMs, env);
    if (!sweep.Run(step, budgetMs)) FullCopy(dest, source, width, height);
}

}  // namespace brisolo
