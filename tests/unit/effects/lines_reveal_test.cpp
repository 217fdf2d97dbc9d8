#include <gtest/gtest.h>

#include "effects/transition.h"
#include "support/effect_fixture.h"

namespace brisolo {
namespace {

using test::EffectRun;
using test::Mask;
using Rows = std::vector<std::string>;

constexpr auto kLines = static_cast<int16_t>(TransitionKind::Lines);

TEST(LinesReveal, CombsEvenBandsFromTheRightAndOddBandsFromTheLeft) {
    // 6 x 7: n = last = 3, 333 ms; pairs = round(1.75) = 2 covers the half band at row 6.
    EffectRun run(6, 7);
    std::vector<Rows> masks;
    run.dest.onFlush = [&](int, const test::RecordingSurface& s) {
        masks.push_back(Mask(s, 6, 7));
    };
    run.Transition(kLines);
    ASSERT_EQ(run.dest.flushMs, (std::vector<int64_t>{0, 333, 666, 999}));
    EXPECT_EQ(masks[0], Rows(7, "......"));  // step 0 copies nothing
    EXPECT_EQ(masks[1],
              (Rows{"....##", "....##", "##....", "##....", "....##", "....##", "##...."}));
    EXPECT_EQ(masks[3], Rows(7, "######"));
}

TEST(LinesReveal, WorkedExampleStep100) {
    EffectRun run(1024, 768);
    Rows mask;
    run.dest.onFlush = [&](int step, const test::RecordingSurface& s) {
        if (step == 100) mask = Mask(s, 1024, 768);
    };
    run.Transition(kLines);
    ASSERT_EQ(run.dest.Flushes(), 513);
    const std::string even = std::string(824, '.') + std::string(200, '#');
    const std::string odd = std::string(200, '#') + std::string(824, '.');
    for (int y = 0; y < 768; ++y) ASSERT_EQ(mask[y], (y / 2) % 2 == 0 ? even : odd) << y;
}

TEST(LinesReveal, EveryRowIsCoveredAtTheEdgeHeights) {
    // pairs = round(h / 4): 192 for all three; the bands below the picture are clipped.
    for (int h : {768, 770, 766, 3}) {
        SCOPED_TRACE(h);
        EffectRun run(8, h);
        run.Transition(kLines);
        EXPECT_EQ(run.dest.Flushes(), 5);  // steps 0 to 4, no full copy
        EXPECT_TRUE(test::AllNew(run.dest, 8, h));
    }
}

}  // namespace
}  // namespace brisolo
