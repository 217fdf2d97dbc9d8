#include <gtest/gtest.h>

#include "effects/transition.h"
#include "support/effect_fixture.h"

namespace brisolo {
namespace {

using test::EffectRun;
using test::Mask;
using test::Rect;
using Rows = std::vector<std::string>;

constexpr auto kWindmill = static_cast<int16_t>(TransitionKind::Windmill);

TEST(WindmillReveal, StartsOnBothDiagonals) {
    // 8 x 8: M = 8, xR = yB = 4. Line A copies the main diagonal; line B finds the centre
    // block taken and adds the other diagonal. Blocks in column or row 4 lie outside.
    EffectRun run(8, 8);
    Rows first;
    run.dest.onFlush = [&](int step, const test::RecordingSurface& s) {
        if (step == 0) first = Mask(s, 8, 8);
    };
    run.Transition(kWindmill);
    EXPECT_EQ(first, (Rows{"##......", "##......", "..##..##", "..##..##", "....##..", "....##..",
                           "..##..##", "..##..##"}));
    EXPECT_EQ(run.dest.Drawn(0), (std::vector<Rect>{{0, 0, 2, 2},
                                                    {2, 2, 2, 2},
                                                    {4, 4, 2, 2},
                                                    {6, 6, 2, 2},  // end of line A
                                                    {6, 2, 2, 2},
                                                    {2, 6, 2, 2}}));
}

TEST(WindmillReveal, StepsAndCoverage) {
    struct Case {
        int w, h;
        int steps;
        int64_t msPerStep;
        bool coversAll;
    };
    const Case cases[] = {
        {1024, 768, 513, 2, true},
        {600, 600, 301, 3, true},  // square: the unscaled formulas for
                                   // both lines
        {600, 800, 401, 2, true},  // portrait: round(1000 / 400) = round(2.5) = 2
        {16, 12, 9, 125, true},
        {12, 16, 9, 125, true},
        {1023, 767, 513, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        EffectRun run(c.w, c.h);
        run.Transition(kWindmill);
        ASSERT_EQ(run.dest.Flushes(), c.steps);  // no full copy at the end
        EXPECT_EQ(run.dest.flushMs.back(), (c.steps - 1) * c.msPerStep);
        EXPECT_EQ(test::AllNew(run.dest, c.w, c.h), c.coversAll);
    }
}

TEST(WindmillReveal, OddSizesLeaveGapsNearTheTopEdge) {
    // 1023 x 767: the top end of line B jumps two blocks every second step.
    EffectRun run(1023, 767);
    run.Transition(kWindmill);
    int missingBlocks = 0, lowestRow = 0;
    for (int by = 0; 2 * by < 767; ++by)
        for (int bx = 0; 2 * bx < 1023; ++bx)
            if (run.dest.At(2 * bx, 2 * by) != test::NewPixel(2 * bx, 2 * by)) {
                ++missingBlocks;
                lowestRow = std::max(lowestRow, by);
            }
    EXPECT_GT(missingBlocks, 4000);
    EXPECT_LT(missingBlocks, 4600);
    EXPECT_LT(lowestRow, 96);  // all in the top eighth of the picture
}

TEST(WindmillReveal, HalfwayTheCrossIsUpright) {
    // Step 256 at 1024 x 768: line A from (0, 192) to (512, 192), line B from (256, 0)
    // to (256, 384).
    EffectRun run(1024, 768);
    Rows mask;
    run.dest.onFlush = [&](int step, const test::RecordingSurface& s) {
        if (step == 256) mask = Mask(s, 1024, 768);
    };
    run.Transition(kWindmill);
    for (const Rect& r : run.dest.Drawn(256)) EXPECT_TRUE(r.y == 384 || r.x == 512);
    EXPECT_FALSE(run.dest.Drawn(256).empty());
    EXPECT_EQ(mask[384], std::string(1024, '#'));
    EXPECT_EQ(mask[385], std::string(1024, '#'));
    for (int y = 0; y < 768; ++y) ASSERT_EQ(mask[y].substr(512, 2), "##") << y;
}

}  // namespace
}  // namespace brisolo
