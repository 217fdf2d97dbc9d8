#include <gtest/gtest.h>

#include "effect_fixture.h"
#include "effects/transition.h"

namespace brisolo {
namespace {

using test::EffectRun;
using test::Mask;
using test::Rect;
using Rows = std::vector<std::string>;

constexpr int16_t kOutward = 2;

TEST(OutwardReveal, GrowsACentredRectangleOfThePicturesProportions) {
    // 8 x 6: n = 3 steps of round(1000 / 3) = 333 ms, last = round(1.5) = 2, r = 4/3.
    // Step 1: d = 2 gives x = round(4 - 2.67) = 1, y = 1, w = round(5.33) = 5, h = 4.
    EffectRun run(8, 6);
    std::vector<Rows> masks;
    run.dest.onFlush = [&](int, const test::RecordingSurface& s) { masks.push_back(Mask(s, 8, 6)); };
    run.Transition(kOutward);
    ASSERT_EQ(run.dest.flushMs, (std::vector<int64_t>{0, 333, 666}));
    EXPECT_TRUE(run.dest.Drawn(0).empty());
    EXPECT_EQ(masks[1], (Rows{"........",
                              ".#####..",
                              ".#####..",
                              ".#####..",
                              ".#####..",
                              "........"}));
    EXPECT_EQ(masks[2], Rows(6, "########"));
}

TEST(OutwardReveal, LastRectangleAtTheEdgeHeights) {
    struct Case {
        int height;
        Rect lastDrawn;  // after clipping
        bool coversAll;
    };
    const Case cases[] = {
        {768, {0, 0, 1024, 768}, true},
        // last = round(192.5) = 192: y = 1, h = 768, and x = round(1.33) = 1, w = 1021.
        {770, {1, 1, 1021, 768}, false},
        // last = round(191.5) = 192: starts at y = -1 and is clipped.
        {766, {0, 0, 1024, 766}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EffectRun run(1024, c.height);
        run.Transition(kOutward);
        ASSERT_EQ(run.dest.Flushes(), 193);  // no full copy after a finished loop
        EXPECT_EQ(run.dest.Drawn(192), std::vector<Rect>{c.lastDrawn});
        EXPECT_EQ(test::AllNew(run.dest, 1024, c.height), c.coversAll);
        if (c.height == 770) {
            const Rows mask = Mask(run.dest, 1024, 770);
            EXPECT_EQ(mask[0], std::string(1024, '.'));
            EXPECT_EQ(mask[769], std::string(1024, '.'));
            EXPECT_EQ(mask[1], "." + std::string(1021, '#') + "..");
        }
    }
}

TEST(OutwardReveal, WorkedExampleRectangles) {
    EffectRun run(1024, 768);
    run.Transition(kOutward);
    EXPECT_EQ(run.dest.Drawn(96), (std::vector<Rect>{{256, 192, 512, 384}}));
    EXPECT_EQ(run.dest.Drawn(192), (std::vector<Rect>{{0, 0, 1024, 768}}));
}

struct BoxMoves final : BoxShiftPort {
    explicit BoxMoves(const test::RecordingSurface& s) : surface(s) {}
    void ShiftBox(int leftDelta, int widthDelta) override {
        calls.push_back({leftDelta, widthDelta, surface.Flushes()});
    }
    struct Call {
        int left, width, flushesBefore;
        bool operator==(const Call&) const = default;
    };
    const test::RecordingSurface& surface;
    std::vector<Call> calls;
};

TEST(OutwardReveal, MovesTheBoxOncePerStepBeforeTheStepIsShown) {
    struct Pair {
        int16_t left, width;
    };
    for (const Pair p : {Pair{-40, 80}, Pair{40, 0}, Pair{0, 0}}) {
        SCOPED_TRACE(::testing::Message() << p.left << "," << p.width);
        EffectRun run(1024, 768);
        BoxMoves box(run.dest);
        run.env.box = &box;
        run.env.boxLeftStep = p.left;
        run.env.boxWidthStep = p.width;
        run.Transition(kOutward);
        ASSERT_EQ(box.calls.size(), 193u);
        for (int k = 0; k < 193; ++k)
            ASSERT_EQ(box.calls[k], (BoxMoves::Call{-p.left, -p.width, k})) << k;
    }
}

TEST(OutwardReveal, TimeLimitKeepsTheBoxMovesAlreadyMade) {
    EffectRun run(1024, 768);
    BoxMoves box(run.dest);
    run.env.box = &box;
    run.env.boxLeftStep = -40;
    run.env.boxWidthStep = 80;
    run.dest.onFlush = [&](int step, const test::RecordingSurface&) {
        if (step == 99) run.SetClockUs(2'001'000);
    };
    run.Transition(kOutward);
    // Steps 0 to 99, then the full copy; no box move belongs to the full copy.
    ASSERT_EQ(run.dest.Flushes(), 101);
    EXPECT_EQ(run.dest.Drawn(100), (std::vector<Rect>{{0, 0, 1024, 768}}));
    EXPECT_EQ(box.calls.size(), 100u);
    EXPECT_TRUE(test::AllNew(run.dest, 1024, 768));
}

}  // namespace
}  // namespace brisolo
