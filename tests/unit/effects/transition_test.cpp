#include "effects/transition.h"

#include <gtest/gtest.h>

#include "effects/block_grid.h"
#include "effects/step_pacer.h"
#include "support/effect_fixture.h"

namespace brisolo {
namespace {

using test::AllNew;
using test::EffectRun;
using test::KindName;
using test::Rect;
using test::RoutineFor;

TEST(RunTransition, KindsOutsideTheTableDrawNothing) {
    for (int16_t kind : {int16_t{kTransitionCount}, int16_t{-1}, int16_t{100}, int16_t{-32768}}) {
        EffectRun run(16, 12);
        run.Transition(kind);
        EXPECT_EQ(run.dest.Flushes(), 0) << kind;
        EXPECT_TRUE(run.dest.Drawn(0).empty()) << kind;
        EXPECT_EQ(run.clock.NowUs(), 0) << kind;
    }
}

TEST(RunTransition, EachKindRunsItsOwnEffectWithTwiceTheBudgetAsLimit) {
    for (int16_t kind = 0; kind < kTransitionCount; ++kind) {
        SCOPED_TRACE(KindName(kind));
        EffectRun viaDispatch(24, 16), direct(24, 16);
        viaDispatch.Transition(kind, 600);
        direct.Direct(RoutineFor(kind), 600);
        EXPECT_GT(viaDispatch.dest.Flushes(), 1);
        EXPECT_EQ(viaDispatch.dest.flushMs, direct.dest.flushMs);
        EXPECT_EQ(viaDispatch.dest.steps, direct.dest.steps);
        EXPECT_TRUE(AllNew(viaDispatch.dest, 24, 16));
    }
}

// The vector walks of the rays and lines against the plain one, through whole effects: the
// same rectangles in the same steps at the same times. Odd sizes put blocks across the edges.
TEST(RunTransition, EveryWalkDrawsWhatThePlainWalkDraws) {
    std::vector<BlockWalk> walks;
    if (BRISOLO_WIDE_WALK) walks.push_back(BlockWalk::Narrow);
    if (BlockGrid::HasWideWalk()) walks.push_back(BlockWalk::Best);
    if (walks.empty()) GTEST_SKIP() << "this build takes the plain walk only";
    for (int16_t kind = 0; kind < kTransitionCount; ++kind)
        for (const BlockWalk walk : walks) {
            SCOPED_TRACE(::testing::Message() << KindName(kind) << " walk " << int(walk));
            EffectRun plain(333, 251), vector(333, 251);
            plain.env.walk = BlockWalk::Plain;
            vector.env.walk = walk;
            plain.Transition(kind);
            vector.Transition(kind);
            EXPECT_EQ(vector.dest.flushMs, plain.dest.flushMs);
            EXPECT_EQ(vector.dest.steps, plain.dest.steps);
            EXPECT_EQ(test::Mask(vector.dest, 333, 251), test::Mask(plain.dest, 333, 251));
        }
}

TEST(RunTransition, DrawsOnlyInsideThePicture) {
    // A picture smaller than the box it is drawn on: nothing outside it changes. Odd sizes,
    // where the curtain's roundings would reach one column further.
    for (int16_t kind = 0; kind < kTransitionCount; ++kind) {
        SCOPED_TRACE(KindName(kind));
        EffectRun run(15, 11, 24, 20);
        run.Transition(kind);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                if (x >= 15 || y >= 11) {
                    ASSERT_EQ(run.dest.At(x, y), test::OldPixel(x, y));
                }
            }
        // The windmill leaves gaps at odd sizes; the caller's assignment covers them.
        if (kind != static_cast<int16_t>(TransitionKind::Windmill)) {
            EXPECT_TRUE(AllNew(run.dest, 15, 11));
        }
    }
}

// The worked examples at 1024 x 768: every step starts exactly on its schedule when the
// drawing takes no time.
TEST(StepSchedule, WorkedExamplesAt1024x768) {
    struct Case {
        int16_t kind;
        int steps;
        int64_t firstMs;
        int64_t msPerStep;
    };
    const Case cases[] = {
        {2, 193, 0, 3},  // Outward
        {4, 513, 0, 2},  // Windmill
        {3, 256, 4, 4},  // Curtain, first step one interval after the start
        {5, 513, 0, 2},  // Lines
        {1, 385, 0, 3},  // Pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        EffectRun run(1024, 768);
        run.Transition(c.kind);
        ASSERT_EQ(run.dest.Flushes(), c.steps);
        for (int k = 0; k < c.steps; ++k)
            ASSERT_EQ(run.dest.flushMs[k], c.firstMs + k * c.msPerStep) << "step " << k;
        EXPECT_TRUE(AllNew(run.dest, 1024, 768));
    }
}

// At exactly limitMs after the start an effect goes on; one millisecond more ends it with
// a full copy at the start of the next step.
TEST(StepSchedule, TimeLimitIsStrictlyGreater) {
    for (int16_t kind = 0; kind < kTransitionCount; ++kind) {
        SCOPED_TRACE(KindName(kind));
        EffectRun run(32, 24);
        constexpr int kLimitMs = 2000;
        run.dest.onFlush = [&](int step, const test::RecordingSurface&) {
            if (step == 1) run.SetClockUs(kLimitMs * 1000 + 999);  // still limitMs in ms
            if (step == 2) run.SetClockUs((kLimitMs + 1) * 1000);
        };
        run.Transition(kind);
        // Steps 0, 1 and 2 drawn, then the full copy.
        ASSERT_EQ(run.dest.Flushes(), 4);
        EXPECT_EQ(run.dest.flushMs[2], kLimitMs);
        EXPECT_EQ(run.dest.Drawn(3), (std::vector<Rect>{{0, 0, 32, 24}}));
        EXPECT_TRUE(AllNew(run.dest, 32, 24));
    }
}

TEST(StepSchedule, LateStepsAreDrawnAtOnceAndLaterOnesKeepTheirTimes) {
    // Lines at width 32: 16 steps of round(1000 / 16) = round(62.5) = 62 ms (halves to even).
    EffectRun run(32, 8);
    run.dest.onFlush = [&](int step, const test::RecordingSurface&) {
        if (step == 2) run.clock.AdvanceMs(200);  // a slow step: 124 -> 324 ms
    };
    run.Transition(5);
    const std::vector<int64_t> expected = {0,   62,  124, 324, 324, 324, 372, 434, 496,
                                           558, 620, 682, 744, 806, 868, 930, 992};
    EXPECT_EQ(run.dest.flushMs, expected);
}

TEST(StepSchedule, PicturesTooSmallToPaceEndWithOneFullCopy) {
    struct Case {
        int16_t kind;
        int w, h;
    };
    const Case cases[] = {
        {2, 7, 1},  // Outward: round(1 / 2) = 0 steps
        {3, 2, 5},  // Curtain: round(2 / 4) = 0
        {3, 1, 5},  //
        {5, 1, 5},  // Lines: round(1 / 2) = 0
        {4, 1, 1},  // Windmill: the longer side is 1
        {1, 6, 1},  // Pixel: round(1 / 2) = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << KindName(c.kind) << " " << c.w << "x" << c.h);
        EffectRun run(c.w, c.h);
        run.Transition(c.kind);
        EXPECT_EQ(run.dest.Flushes(), 1);
        EXPECT_EQ(run.dest.Drawn(0), (std::vector<Rect>{{0, 0, c.w, c.h}}));
        EXPECT_TRUE(AllNew(run.dest, c.w, c.h));
    }
}

TEST(StepSchedule, NominalStepTimeRoundsHalvesToEven) {
    // Outward: n = height / 2; 1000 / 384 = 2.6 -> 3, 1000 / 400 = 2.5 -> 2,
    // 1000 / 8 = 125 exactly.
    struct Case {
        int h;
        int64_t msPerStep;
    };
    for (const Case& c : {Case{768, 3}, Case{800, 2}, Case{16, 125}}) {
        EffectRun run(4, c.h);
        run.Transition(2);
        ASSERT_GE(run.dest.Flushes(), 2);
        EXPECT_EQ(run.dest.flushMs[1], c.msPerStep) << c.h;
    }
}

// A clock that wakes up early: the pacer must still not start a step before its time.
class EarlyWakingClock final : public Clock {
  public:
    int64_t NowUs() override { return now; }
    void SleepUntilUs(int64_t us) override {
        ++sleeps;
        if (us > now) now += (us - now) / 2 + 1;
    }
    int64_t now = 0;
    int sleeps = 0;
};

TEST(StepPacer, NeverReturnsBeforeTheScheduledMillisecond) {
    EarlyWakingClock clock;
    clock.now = 5'300;  // t0 = 5 ms
    StepPacer pacer(clock, 2000);
    EXPECT_EQ(pacer.StartMs(), 5);
    pacer.WaitUntilMs(12);
    EXPECT_GE(clock.now, 12'000);
    EXPECT_GT(clock.sleeps, 1);
    // A time in the past costs no sleep at all.
    const int sleeps = clock.sleeps;
    pacer.WaitUntilMs(3);
    EXPECT_EQ(clock.sleeps, sleeps);
    // A fractional time ends at the first whole millisecond not below it.
    pacer.WaitUntilFractionalMs(41.5);
    EXPECT_EQ(clock.now / 1000, 42);
    EXPECT_FALSE(pacer.OverLimit());
    clock.now = 2'005'999;
    EXPECT_FALSE(pacer.OverLimit());
    clock.now = 2'006'000;
    EXPECT_TRUE(pacer.OverLimit());
}

}  // namespace
}  // namespace brisolo
