#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "effects/transition.h"
#include "support/effect_fixture.h"

namespace brisolo {
namespace {

using test::EffectRun;
using test::Mask;
using test::Rect;
using Rows = std::vector<std::string>;

constexpr auto kCircle = static_cast<int16_t>(TransitionKind::Circle);

TEST(CircleReveal, PhasesTakeTheirOwnTimeBase) {
    // 8 x 4: cx = 2, xEnd = 4, yEnd = 2, total = 12, msPerStep = round(83.3) = 83.
    // 7 x 4: xEnd = round(3.5) = 4, total = 11, msPerStep = 91; phase 3 counts with 3.5,
    // so its first ray is due before the phase began and the others at x.5 round up.
    struct Case {
        int width;
        std::vector<int64_t> flushMs;
    };
    const Case cases[] = {
        {8,
         {166, 249, 332,            // phase 1 from t0, starting at x = cx
          332, 415, 498,            // phase 2 from t1 = 332
          498, 581, 664, 747, 830,  // phase 3 from t2 = 498
          830, 913, 996,            // phase 4 from t3 = 830
          996, 1079, 1162}},        // phase 5 from t4 = 996
        {7,
         {182, 273, 364, 364, 455, 546, 546, 592, 683, 774, 865,  // 546 - 45.5, 546 + 45.5, ...
          865, 956, 1047, 1047, 1138, 1229}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EffectRun run(c.width, 4);
        run.Transition(kCircle);
        EXPECT_EQ(run.dest.flushMs, c.flushMs);
        EXPECT_TRUE(test::AllNew(run.dest, c.width, 4));
    }
}

TEST(CircleReveal, FirstPhaseSweepsTheTopRightQuarter) {
    // 8 x 8: the three rays of phase 1 end at blocks (2, 0), (3, 0) and (4, 0).
    EffectRun run(8, 8);
    Rows afterPhase1;
    run.dest.onFlush = [&](int step, const test::RecordingSurface& s) {
        if (step == 2) afterPhase1 = Mask(s, 8, 8);
    };
    run.Transition(kCircle);
    EXPECT_EQ(afterPhase1, (Rows{"....####", "....####", "....####", "....####", "....##..",
                                 "....##..", "........", "........"}));
}

TEST(CircleReveal, SweepStartsAfterThePauseOfItsFirstPhase) {
    struct Case {
        int w, h;
        int64_t firstMs;
    };
    for (const Case& c : {Case{1024, 768, 256}, Case{400, 300, 100}}) {
        SCOPED_TRACE(c.w);
        EffectRun run(c.w, c.h);
        run.Transition(kCircle);
        EXPECT_EQ(run.dest.flushMs.front(), c.firstMs);
        EXPECT_FALSE(run.dest.Drawn(0).empty());
    }
}

TEST(CircleReveal, At1024x768TheTimeLimitEndsTheSweepInItsLastPhase) {
    EffectRun run(1024, 768);
    run.Transition(kCircle);
    const int rays = run.dest.Flushes() - 1;
    // Phases 1 to 4 have 257 + 385 + 513 + 385 rays; phase 5 would have 257 more.
    EXPECT_GT(rays, 1540);
    EXPECT_LT(rays, 1797);
    EXPECT_EQ(run.dest.flushMs.back(), 2001);
    EXPECT_EQ(run.dest.steps[rays], (std::vector<Rect>{{0, 0, 1024, 768}}));
}

TEST(CircleReveal, WithMoreThan2000PixelsOfSidesNoRayWaits) {
    // total = 3000: msPerStep = round(0.33) = 0.
    EffectRun run(1920, 1080);
    run.Transition(kCircle);
    EXPECT_EQ(run.dest.Flushes(), 481 + 541 + 961 + 541 + 481);
    EXPECT_EQ(run.dest.flushMs.back(), 0);
    EXPECT_TRUE(test::AllNew(run.dest, 1920, 1080));
}

TEST(CircleReveal, CopiesEveryBlockOnceAndCoversThePicture) {
    EffectRun run(64, 48);
    run.Transition(kCircle);
    std::set<std::tuple<int, int>> blocks;
    size_t copies = 0;
    for (const auto& step : run.dest.steps) {
        // Only whole blocks, alone or side by side: the sweep ended without a full copy.
        for (const Rect& r : step) ASSERT_TRUE(r.h == 2 && r.w % 2 == 0);
        for (const Rect& r : test::Blocks(step)) {
            blocks.insert({r.x, r.y});
            ++copies;
        }
    }
    EXPECT_EQ(copies, blocks.size());
    EXPECT_EQ(blocks.size(), 32u * 24u);
    EXPECT_TRUE(test::AllNew(run.dest, 64, 48));
}

}  // namespace
}  // namespace brisolo
