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
using test::ScriptedRandom;
using Rows = std::vector<std::string>;

constexpr auto kPixel = static_cast<int16_t>(TransitionKind::Pixel);

TEST(PixelReveal, ProbesDownTheColumnAndWrapsAfterRowQ) {
    // 4 x 8: q = 4, rounds = 4, columns 0..2 (column 2 lies outside), rows 0..4 (row 4
    // lies below the picture but is a valid stop).
    struct Case {
        double u;
        int afterRound;
        Rows mask;
    };
    const Case cases[] = {
        // Always row 0: every round probes one further down.
        {0.0, 1, {"####", "####", "####", "####", "....", "....", "....", "...."}},
        // Always row floor(3.96) = 3: then row 4 (outside), then wrap to 0.
        {0.99, 2, {"####", "####", "....", "....", "....", "....", "####", "####"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        EffectRun run(4, 8);
        ScriptedRandom random({c.u});
        EffectEnv env{run.clock, random};
        Rows mask;
        run.dest.onFlush = [&](int step, const test::RecordingSurface& s) {
            if (step == c.afterRound) mask = Mask(s, 4, 8);
        };
        PixelReveal(run.dest, run.source, 4, 8, 2, 1000, 2000, env);
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(run.dest.flushMs, (std::vector<int64_t>{0, 250, 500, 750, 1000}));
        EXPECT_TRUE(test::AllNew(run.dest, 4, 8));
        EXPECT_EQ(random.seeds, std::vector<uint64_t>{0});  // seeded from the clock
    }
}

TEST(PixelReveal, HeightsWhereQEndsInAHalf) {
    struct Case {
        int height;
        int rounds;     // rounds drawn
        bool fullCopy;  // the last round found its columns full
    };
    const Case cases[] = {
        {767, 384, true},   // q = 383.5: 385 rounds for 384 reachable rows
        {765, 383, false},  // q = 382.5: 383 rounds for 383 rows
        {7, 4, true},
        {768, 385, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EffectRun run(6, c.height);
        run.Transition(kPixel);
        ASSERT_EQ(run.dest.Flushes(), c.rounds + (c.fullCopy ? 1 : 0));
        const std::vector<Rect> full{{0, 0, 6, c.height}};
        EXPECT_EQ(run.dest.Drawn(run.dest.Flushes() - 1) == full, c.fullCopy);
        EXPECT_TRUE(test::AllNew(run.dest, 6, c.height));
        // A number for each column decided and one for the column found full: the
        // generator, seeded at the clock's 0, is left where drawing them one by one leaves it.
        Xoshiro256Random alone(0);
        const int draws = c.rounds * 4 + (c.fullCopy ? 1 : 0);
        for (int i = 0; i < draws; ++i) alone.Next();
        EXPECT_EQ(run.random.Next(), alone.Next());
    }
}

TEST(PixelReveal, EachRoundAddsOneNewBlockToEveryColumn) {
    EffectRun run(64, 48);
    run.Transition(kPixel);
    ASSERT_EQ(run.dest.Flushes(), 25);  // q = 24: rows 0..24, 25 rounds
    std::set<std::tuple<int, int>> blocks;
    for (int k = 0; k < 25; ++k) {
        std::set<int> columns;
        const std::vector<Rect> drawn = test::Blocks(run.dest.Drawn(k));
        for (const Rect& r : drawn) {
            columns.insert(r.x);
            EXPECT_TRUE(blocks.insert({r.x, r.y}).second) << "copied twice";
        }
        // Row 24 lies below the picture, so a round may place some blocks out of sight.
        EXPECT_LE(drawn.size(), 32u);
        EXPECT_EQ(columns.size(), drawn.size());
    }
    EXPECT_EQ(blocks.size(), 32u * 24u);
}

TEST(PixelReveal, RunsStartedAtDifferentTimesDissolveDifferently) {
    auto order = [](int64_t startUs) {
        EffectRun run(32, 24);
        run.clock.AdvanceUs(startUs);
        run.Transition(kPixel);
        return run.dest.steps;
    };
    EXPECT_EQ(order(5000), order(5000));
    EXPECT_NE(order(5000), order(7000));
}

}  // namespace
}  // namespace brisolo
