#include <gtest/gtest.h>

#include <cmath>

#include "effects/transition.h"
#include "support/base_fakes.h"
#include "support/effect_fixture.h"

namespace brisolo {
namespace {

using test::EffectRun;
using test::Mask;
using test::Rect;
using Rows = std::vector<std::string>;

constexpr auto kOutward = static_cast<int16_t>(TransitionKind::Outward);

TEST(OutwardReveal, GrowsACentredRectangleOfThePicturesProportions) {
    // 8 x 6: n = 3 steps of round(1000 / 3) = 333 ms, last = round(1.5) = 2, r = 4/3.
    // Step 1: d = 2 gives x = round(4 - 2.67) = 1, y = 1, w = round(5.33) = 5, h = 4.
    EffectRun run(8, 6);
    std::vector<Rows> masks;
    run.dest.onFlush = [&](int, const test::RecordingSurface& s) {
        masks.push_back(Mask(s, 8, 6));
    };
    run.Transition(kOutward);
    ASSERT_EQ(run.dest.flushMs, (std::vector<int64_t>{0, 333, 666}));
    EXPECT_TRUE(run.dest.Drawn(0).empty());
    EXPECT_EQ(masks[1],
              (Rows{"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"}));
    EXPECT_EQ(masks[2], Rows(6, "########"));
}

TEST(OutwardReveal, LastRectangleAtTheEdgeHeights) {
    struct Case {
        int height;
        Rect shown;  // what shows the new picture when the loop ends
    };
    const Case cases[] = {
        {768, {0, 0, 1024, 768}},
        // last = round(192.5) = 192: y = 1, h = 768, and x = round(1.33) = 1, w = 1021.
        {770, {1, 1, 1021, 768}},
        // last = round(191.5) = 192: starts at y = -1 and is clipped.
        {766, {0, 0, 1024, 766}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        EffectRun run(1024, c.height);
        run.Transition(kOutward);
        EXPECT_EQ(run.dest.Flushes(), 193);  // no full copy after a finished loop
        EXPECT_EQ(test::NewArea(run.dest, 1024, c.height), c.shown);
    }
}

TEST(OutwardReveal, WorkedExampleRectangles) {
    EffectRun run(1024, 768);
    std::vector<std::optional<Rect>> shown;
    run.dest.onFlush = [&](int step, const test::RecordingSurface& s) {
        if (step == 96 || step == 192) shown.push_back(test::NewArea(s, 1024, 768));
    };
    run.Transition(kOutward);
    EXPECT_EQ(shown,
              (std::vector<std::optional<Rect>>{Rect{256, 192, 512, 384}, Rect{0, 0, 1024, 768}}));
}

TEST(OutwardReveal, EveryStepShowsTheUnionOfTheRectanglesSoFar) {
    // A narrow portrait picture, where the rounded right edge of one step's rectangle falls
    // a pixel inside the step before's (3 x 16: it goes 2, 2, 3, 2, 3).
    constexpr int kW = 3, kH = 16;
    EffectRun run(kW, kH);
    std::vector<Rows> shown;
    run.dest.onFlush = [&](int, const test::RecordingSurface& s) {
        shown.push_back(Mask(s, kW, kH));
    };
    run.Transition(kOutward);
    ASSERT_EQ(shown.size(), 5u);
    Rows expected(kH, std::string(kW, '.'));
    const double r = static_cast<double>(kW) / kH;
    for (int i = 0; i < 5; ++i) {
        const int d = 2 * i;
        const int x = static_cast<int>(std::nearbyint(kW / 2.0 - r * d));
        const int y = static_cast<int>(std::nearbyint(kH / 2.0 - d));
        const int w = static_cast<int>(std::nearbyint(2 * (r * d)));
        for (int py = std::max(y, 0); py < std::min(y + 2 * d, kH); ++py)
            for (int px = std::max(x, 0); px < std::min(x + w, kW); ++px) expected[py][px] = '#';
        EXPECT_EQ(shown[i], expected) << "step " << i;
    }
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

namespace brisolo {
namespace {

// A box whose visible width follows the shift port (15 twips to the pixel), over a canvas
// that keeps its pixels, as the show's picture box does.
class ResizingBox final : public PixelSurface, public BoxShiftPort {
  public:
    ResizingBox(int canvasW, int canvasH, int visibleW)
        : PixelSurface(canvasW, canvasH), visibleW_(visibleW) {
        for (int y = 0; y < canvasH; ++y)
            for (int x = 0; x < canvasW; ++x) Set(x, y, test::OldPixel(x, y));
    }
    int Width() const override { return visibleW_; }
    void ShiftBox(int, int widthDelta) override {
        visibleW_ = std::max(0, visibleW_ + widthDelta / 15);
        widths.push_back(visibleW_);
    }
    std::vector<int> widths;

  private:
    int visibleW_;
};

TEST(OutwardReveal, ABoxThatChangesWidthShowsWhatItsStepsDrewIntoIt) {
    // 16 x 12: rectangles x = 8 - 4/3 d wide 8/3 d, steps 0 to 3. Each step draws into the
    // box as wide as it is at that moment, and the move follows the drawing.
    struct Case {
        int16_t widthStep;  // twips
        int startWidth;
    };
    for (const Case c : {Case{-30, 4}, Case{30, 16}}) {
        SCOPED_TRACE(c.widthStep);
        FakeClock clock;
        Xoshiro256Random random;
        ResizingBox box(16, 12, c.startWidth);
        EffectEnv env{clock, random, &box, 0, c.widthStep};
        const PixelSurface source = test::NewPicture(16, 12);
        OutwardReveal(box, source, 16, 12, 2, 1000, 2000, env);
        ASSERT_EQ(box.widths.size(), 4u);

        Rows expected(12, std::string(16, '.'));
        int visible = c.startWidth;
        for (int i = 0; i < 4; ++i) {
            const int d = 2 * i;
            const int x = static_cast<int>(std::nearbyint(8 - 4.0 / 3 * d));
            const int y = 6 - d;
            const int w = static_cast<int>(std::nearbyint(2 * (4.0 / 3 * d)));
            for (int py = std::max(y, 0); py < std::min(y + 2 * d, 12); ++py)
                for (int px = std::max(x, 0); px < std::min({x + w, 16, visible}); ++px)
                    expected[py][px] = '#';
            visible = box.widths[i];
        }
        EXPECT_EQ(Mask(box, 16, 12), expected);
    }
}

}  // namespace
}  // namespace brisolo
