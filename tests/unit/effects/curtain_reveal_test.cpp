#include <gtest/gtest.h>

#include "effects/transition.h"
#include "support/effect_fixture.h"

namespace brisolo {
namespace {

using test::EffectRun;
using test::NewPixel;
using test::OldPixel;
using test::Rect;

constexpr auto kCurtain = static_cast<int16_t>(TransitionKind::Curtain);

TEST(CurtainReveal, OldHalvesSlideOutAndTheGapShowsTheNewPictureInPlace) {
    // 12 x 2: n = last = 3 steps of 333 ms, the first one interval after the start.
    EffectRun run(12, 2);
    std::vector<std::vector<uint32_t>> rows;
    run.dest.onFlush = [&](int, const test::RecordingSurface& s) {
        for (int y = 0; y < 2; ++y) {
            std::vector<uint32_t> row;
            for (int x = 0; x < 12; ++x) row.push_back(s.At(x, y));
            rows.push_back(row);
        }
    };
    run.Transition(kCurtain);
    ASSERT_EQ(run.dest.flushMs, (std::vector<int64_t>{333, 666, 999}));
    for (int y = 0; y < 2; ++y) {
        auto O = [y](int x) { return OldPixel(x, y); };
        auto N = [y](int x) { return NewPixel(x, y); };
        EXPECT_EQ(rows[0 * 2 + y], (std::vector<uint32_t>{O(2), O(3), O(4), O(5), N(4), N(5), N(6),
                                                          N(7), O(6), O(7), O(8), O(9)}));
        EXPECT_EQ(rows[1 * 2 + y], (std::vector<uint32_t>{O(4), O(5), N(2), N(3), N(4), N(5), N(6),
                                                          N(7), N(8), N(9), O(6), O(7)}));
        EXPECT_EQ(rows[2 * 2 + y], (std::vector<uint32_t>{N(0), N(1), N(2), N(3), N(4), N(5), N(6),
                                                          N(7), N(8), N(9), N(10), N(11)}));
    }
}

TEST(CurtainReveal, StepRectanglesAtFullSize) {
    // Each step moves the two halves and then copies the strip's two new column pairs (the
    // rest of the strip shows the new picture since the step before).
    struct Case {
        int width;
        int step;
        std::vector<Rect> drawn;
    };
    const Case cases[] = {
        // Left half (width 312) moved from x = 2 to 0, right half from 710 to 712; the
        // strip 312..711 grew from 314..709.
        {1024, 100, {{0, 0, 312, 768}, {712, 0, 312, 768}, {312, 0, 2, 768}, {710, 0, 2, 768}}},
        // Nothing of the halves is left to move.
        {1024, 256, {{0, 0, 2, 768}, {1022, 0, 2, 768}}},
        // 1023: last = round(255.75) = 256; the left width round(-0.5) = 0 moves nothing and
        // the strip starts at round(-0.5) = 0 with width 1024, clipped at 1023.
        {1023, 256, {{0, 0, 2, 768}, {1022, 0, 1, 768}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " step " << c.step);
        EffectRun run(c.width, 768);
        run.Transition(kCurtain);
        ASSERT_EQ(run.dest.Flushes(), 256);
        EXPECT_EQ(run.dest.flushMs.back(), 1024);
        EXPECT_EQ(run.dest.Drawn(c.step - 1), c.drawn);
        EXPECT_TRUE(test::AllNew(run.dest, c.width, 768));
    }
}

TEST(CurtainReveal, AfterStep100TheOldHalvesAre200PixelsFurtherOut) {
    EffectRun run(1024, 768);
    bool checked = false;
    run.dest.onFlush = [&](int step, const test::RecordingSurface& s) {
        if (step != 99) return;
        checked = true;
        for (int y : {0, 383, 767}) {
            for (int x = 0; x < 312; ++x) ASSERT_EQ(s.At(x, y), OldPixel(x + 200, y)) << x;
            for (int x = 312; x < 712; ++x) ASSERT_EQ(s.At(x, y), NewPixel(x, y)) << x;
            for (int x = 712; x < 1024; ++x) ASSERT_EQ(s.At(x, y), OldPixel(x - 200, y)) << x;
        }
    };
    run.Transition(kCurtain);
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace brisolo
