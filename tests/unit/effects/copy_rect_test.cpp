#include <gtest/gtest.h>

#include <climits>

#include "effects/surface.h"
#include "support/effect_fixture.h"

namespace brisolo {
namespace {

using test::NewPixel;
using test::OldPixel;
using test::Rect;

class DamageSurface final : public PixelSurface {
  public:
    using PixelSurface::PixelSurface;
    void Damage(int x, int y, int w, int h) override { damaged.push_back({x, y, w, h}); }
    std::vector<Rect> damaged;
};

struct Copy {
    int x, y, w, h, sx, sy;
};

// What clipping means: a pixel is copied exactly when both its source and its destination
// lie on their surfaces.
PixelSurface ClippedByDefinition(const PixelSurface& to, const Copy& c, const PixelSurface& from) {
    PixelSurface expected = to;
    for (int j = 0; j < c.h; ++j)
        for (int i = 0; i < c.w; ++i) {
            const int fx = c.sx + i, fy = c.sy + j, tx = c.x + i, ty = c.y + j;
            if (fx >= 0 && fy >= 0 && fx < from.Width() && fy < from.Height() && tx >= 0 &&
                ty >= 0 && tx < to.Width() && ty < to.Height())
                expected.Set(tx, ty, from.At(fx, fy));
        }
    return expected;
}

bool SamePixels(const PixelSurface& a, const PixelSurface& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

TEST(CopyRect, ClipsRectanglesPartlyOutsideEitherSurface) {
    // The source is smaller than the destination so that both clips are exercised.
    const Copy cases[] = {
        {1, 1, 3, 2, 0, 0},                            // wholly inside
        {-2, 1, 4, 2, 0, 0},                           // destination starts left of the edge
        {1, -3, 2, 5, 1, 0},                           // destination starts above
        {5, 4, 9, 9, 0, 0},                            // reaches past the right and bottom edges
        {0, 0, 8, 6, 3, 2},                            // source rectangle reaches past its surface
        {2, 2, 3, 3, -2, -1},                          // source starts outside
        {-5, -5, 20, 20, -3, -3}, {7, 0, 2, 2, 0, 0},  // entirely right of the destination
        {0, 0, 2, 2, 4, 3},                            // entirely outside the source
    };
    for (const Copy& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h
                                          << " from " << c.sx << "," << c.sy);
        PixelSurface from(4, 3);
        test::Paint(from, NewPixel);
        DamageSurface to(7, 6);
        test::Paint(to, OldPixel);
        const PixelSurface expected = ClippedByDefinition(to, c, from);
        CopyRect(to, c.x, c.y, c.w, c.h, from, c.sx, c.sy);
        EXPECT_TRUE(SamePixels(to, expected));
        // The damage is exactly the clipped rectangle, so the screen repaints no more.
        int changed = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) changed += to.At(x, y) != OldPixel(x, y);
        int area = 0;
        for (const Rect& r : to.damaged) area += r.w * r.h;
        EXPECT_EQ(area, changed);
        EXPECT_LE(to.damaged.size(), 1u);
    }
}

TEST(CopyRect, EmptyOrNegativeSizeCopiesNothing) {
    const Copy cases[] = {{0, 0, 0, 3, 0, 0},
                          {0, 0, 3, 0, 0, 0},
                          {1, 1, -2, 3, 0, 0},
                          {1, 1, 3, -1, 0, 0},
                          {0, 0, INT_MIN, INT_MIN, 0, 0}};
    for (const Copy& c : cases) {
        PixelSurface from(4, 4);
        test::Paint(from, NewPixel);
        DamageSurface to(4, 4);
        test::Paint(to, OldPixel);
        const PixelSurface before = to;
        CopyRect(to, c.x, c.y, c.w, c.h, from, c.sx, c.sy);
        EXPECT_TRUE(SamePixels(to, before));
        EXPECT_TRUE(to.damaged.empty());
    }
}

TEST(CopyRect, ExtremeCoordinatesDoNotWrapAround) {
    PixelSurface from(4, 4);
    test::Paint(from, NewPixel);
    // Each of these ends just short of a surface (x + w or sx + w would wrap in 32 bits).
    const Copy nothingLands[] = {{INT_MAX - 1, 0, INT_MAX, 2, 0, 0},
                                 {INT_MIN, 0, INT_MAX, 4, 0, 0},
                                 {0, 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN}};
    for (const Copy& c : nothingLands) {
        PixelSurface to(4, 4);
        test::Paint(to, OldPixel);
        CopyRect(to, c.x, c.y, c.w, c.h, from, c.sx, c.sy);
        EXPECT_EQ(test::Mask(to, 4, 4), std::vector<std::string>(4, "...."));
    }
    // A huge rectangle from (0, 0) to (-1, -1) moves the whole picture up and left.
    PixelSurface to(4, 4);
    CopyRect(to, -1, -1, INT_MAX, INT_MAX, from, 0, 0);
    EXPECT_EQ(to.At(0, 0), NewPixel(1, 1));
    EXPECT_EQ(to.At(2, 2), NewPixel(3, 3));
}

TEST(CopyRect, OverlappingCopyOnOneSurfaceReadsTheSourceFirst) {
    // The curtain's moves (two pixels left, two right, full height) and every other
    // direction, against a copy made through a separate snapshot of the source.
    struct Move {
        int x, y, w, h, sx, sy;
    };
    const Move moves[] = {
        {0, 0, 6, 5, 2, 0},    // left half slides left
        {4, 0, 6, 5, 2, 0},    // right half slides right
        {0, 0, 9, 4, 0, 1},    // up
        {0, 1, 9, 4, 0, 0},    // down
        {1, 1, 6, 3, 0, 0},    // down-right
        {0, 0, 6, 3, 1, 1},    // up-left
        {3, 0, 5, 3, 0, 2},    // up-right
        {0, 2, 5, 3, 3, 0},    // down-left
        {-1, 0, 12, 5, 1, 0},  // clipped on both sides
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message() << m.sx << "," << m.sy << " -> " << m.x << "," << m.y);
        DamageSurface s(10, 5);
        test::Paint(s, OldPixel);
        const PixelSurface snapshot = s;
        const PixelSurface expected =
            ClippedByDefinition(s, {m.x, m.y, m.w, m.h, m.sx, m.sy}, snapshot);
        CopyRect(s, m.x, m.y, m.w, m.h, s, m.sx, m.sy);
        EXPECT_TRUE(SamePixels(s, expected));
    }
}

}  // namespace
}  // namespace brisolo
