#pragma once

#include <cstdint>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "effects/surface.h"
#include "effects/transition.h"
#include "support/base_fakes.h"

namespace brisolo::bench {

struct Rect {
    int x, y, w, h;
};

// An off-screen box that remembers what every step drew; the floor replays it.
class StepLog final : public PixelSurface {
  public:
    using PixelSurface::PixelSurface;
    void Damage(int x, int y, int w, int h) override { steps.back().push_back({x, y, w, h}); }
    void Flush() override { steps.emplace_back(); }
    std::vector<std::vector<Rect>> steps{1};
};

inline const char* KindName(int kind) { return kTransitionTable[kind].caption; }

// Runs one effect over a fake clock: no waiting, and the clock's reading at the end is the
// time of the last step the schedule reached (the scheduled span).
inline int64_t RunWithoutWaiting(int kind, Surface& dest, const Surface& source, int w, int h,
                                 BlockWalk walk = BlockWalk::Best) {
    FakeClock clock;
    Xoshiro256Random random;
    EffectEnv env{clock, random};
    env.walk = walk;
    RunTransition(static_cast<int16_t>(kind), dest, source, w, h, 1000, env);
    return clock.NowMs();
}

}  // namespace brisolo::bench
