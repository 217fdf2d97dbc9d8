#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// The comb drawn piece by piece through the clipping copy, reporting each piece as it goes:
// what the effect must match wherever its pieces meet an edge or not. Per step, the pieces
// drawn and the mask of dest after them.
struct Combed {
    std::vector<std::vector<test::Rect>> drawn;
    std::vector<Rows> masks;
};

Combed CombByClippingCopies(PixelSurface& dest, const PixelSurface& source, int width, int height,
                            int step) {
    Combed combed;
    const auto piece = [&](int x, int y) {
        CopyRect(dest, x, y, step, step, source, x, y);
        // What the clipping copy reports: the piece's part inside both surfaces.
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min({x + step, dest.Width(), source.Width()});
        const int y1 = std::min({y + step, dest.Height(), source.Height()});
        if (x1 > x0 && y1 > y0) combed.drawn.back().push_back({x0, y0, x1 - x0, y1 - y0});
    };
    const int last = static_cast<int>(std::nearbyint(static_cast<double>(width) / step));
    const int pairs = static_cast<int>(std::nearbyint(static_cast<double>(height) / step / 2));
    for (int i = 0; i <= last; ++i) {
        combed.drawn.emplace_back();
        for (int j = 0; i > 0 && j <= pairs; ++j) {
            piece(width - i * step, 2 * j * step);
            piece((i - 1) * step, (2 * j + 1) * step);
        }
        combed.masks.push_back(Mask(dest, dest.Width(), dest.Height()));
    }
    return combed;
}

TEST(LinesReveal, DrawsWhatClippingCopiesDrawAtEverySizeAndEdge) {
    struct Case {
        int w, h, destW, destH, step;
    };
    // Sides that the step does not divide, a last step that starts left of the picture,
    // a box smaller and larger than the picture, and blocks wider than the 8-byte copy.
    const Case cases[] = {
        {37, 29, 37, 29, 2}, {38, 30, 38, 30, 2}, {41, 23, 41, 23, 3}, {33, 26, 30, 21, 2},
        {24, 18, 31, 25, 2}, {50, 35, 50, 35, 5}, {21, 40, 17, 44, 4}, {9, 2, 9, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.destW << "x" << c.destH
                                        << " step " << c.step);
        EffectRun run(c.w, c.h, c.destW, c.destH);
        std::vector<Rows> masks;
        run.dest.onFlush = [&](int, const test::RecordingSurface& s) {
            masks.push_back(Mask(s, c.destW, c.destH));
        };
        LinesReveal(run.dest, run.source, static_cast<int16_t>(c.w), static_cast<int16_t>(c.h),
                    static_cast<int16_t>(c.step), 1000, 2000, run.env);

        PixelSurface expected(c.destW, c.destH);
        test::Paint(expected, test::OldPixel);
        const Combed combed = CombByClippingCopies(expected, run.source, c.w, c.h, c.step);
        ASSERT_EQ(run.dest.Flushes(), static_cast<int>(combed.drawn.size()));
        for (size_t k = 0; k < combed.drawn.size(); ++k) {
            EXPECT_EQ(run.dest.Drawn(static_cast<int>(k)), combed.drawn[k]) << "step " << k;
            EXPECT_EQ(masks[k], combed.masks[k]) << "step " << k;
        }
        for (int y = 0; y < c.destH; ++y)
            for (int x = 0; x < c.destW; ++x)
                ASSERT_EQ(run.dest.At(x, y), expected.At(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace brisolo
