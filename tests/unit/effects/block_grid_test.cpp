#include "effects/block_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "effects/effect_math.h"
#include "support/effect_fixture.h"

namespace brisolo {
namespace {

using test::Mask;
using test::NewPicture;
using test::OldPixel;
using test::Paint;

// Rays and lines by the plain formula: every sample rounded in floating point, each block it
// lands on copied pixel by pixel, clipped to the picture.
void CopyAlongByFormula(PixelSurface& dest, const PixelSurface& source, int step, int x0, int dx,
                        int y0, int dy, int divisor, int samples) {
    for (int j = 0; j <= samples; ++j) {
        const int bx = RoundEven32(static_cast<double>(dx) * j / divisor + x0);
        const int by = RoundEven32(static_cast<double>(dy) * j / divisor + y0);
        for (int y = by * step; y < (by + 1) * step && y < dest.Height(); ++y)
            for (int x = bx * step; x < (bx + 1) * step && x < dest.Width(); ++x)
                dest.Set(x, y, source.At(x, y));
    }
}

TEST(BlockGrid, RaysCopyTheBlocksOfTheirRoundedSamples) {
    // Odd sizes put blocks across the right and bottom edges; the random rays run in every
    // direction, at slopes above and below one block per sample, with halves to round.
    struct Size {
        int w, h, step;
    };
    const Size sizes[] = {{64, 48, 2}, {61, 37, 2}, {50, 70, 3}, {17, 9, 1}};
    for (const BlockGrid::Walk walk :
         {BlockGrid::Walk::Best, BlockGrid::Walk::Narrow, BlockGrid::Walk::Plain})
        for (const Size& s : sizes) {
            SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " step " << s.step << " walk "
                                              << static_cast<int>(walk));
            const PixelSurface source = NewPicture(s.w, s.h);
            PixelSurface dest(s.w, s.h), expected(s.w, s.h);
            Paint(dest, OldPixel);
            Paint(expected, OldPixel);
            BlockGrid grid(dest, source, s.w, s.h, s.step, walk);
            std::mt19937 random(static_cast<unsigned>(s.w * 1000 + s.h));
            std::uniform_int_distribution<int> col(0, grid.Columns() - 1), row(0, grid.Rows() - 1);
            for (int ray = 0; ray < 60; ++ray) {
                const int x0 = col(random), y0 = row(random), x1 = col(random), y1 = row(random);
                // As a line: the far block in `divisor` samples. As a sweep's ray: twice the
                // distance over the divisor in half as many samples, which makes exact halves.
                const int divisor = 1 + static_cast<int>(random() % 40);
                const bool line = ray % 2 == 1;
                const int samples = line ? divisor : divisor / 2;
                const int dx = line ? x1 - x0 : 2 * (x1 - x0), dy = line ? y1 - y0 : 2 * (y1 - y0);
                grid.CopyAlong(x0, dx, y0, dy, divisor, samples);
                CopyAlongByFormula(expected, source, s.step, x0, dx, y0, dy, divisor, samples);
                if (ray % 3 == 0) continue;  // some steps queue more than one ray
                grid.CopyQueued();
                ASSERT_EQ(Mask(dest, s.w, s.h), Mask(expected, s.w, s.h)) << "ray " << ray;
            }
        }
}

// A box that keeps every rectangle reported to it, in order.
class DamageLog final : public PixelSurface {
  public:
    using PixelSurface::PixelSurface;
    void Damage(int x, int y, int w, int h) override { rects.push_back({x, y, w, h}); }
    std::vector<std::array<int, 4>> rects;
};

// The walks this processor can take besides the plain one.
std::vector<BlockGrid::Walk> VectorWalks() {
    std::vector<BlockGrid::Walk> walks;
    if (BRISOLO_WIDE_WALK) walks.push_back(BlockGrid::Walk::Narrow);
    if (BlockGrid::HasWideWalk()) walks.push_back(BlockGrid::Walk::Best);
    return walks;
}

TEST(BlockGrid, VectorWalksQueueWhatThePlainWalkQueues) {
    if (VectorWalks().empty()) GTEST_SKIP() << "this processor takes the plain walk only";
    // Long rays and lines in every direction, sample counts around multiples of the lanes
    // and rays ending in the grid's last column and row, several to a step, so that later
    // ones cross blocks queued but not yet copied; the damage must come in the same order.
    // Most rays follow the last one of their track as a sweep or a turn does (one end a block
    // further on, sometimes fewer or more samples, a sample short, or twice as far), the rest jump
    // anywhere.
    struct Size {
        int w, h, step;
    };
    const Size sizes[] = {{1024, 768, 2}, {333, 1001, 2}, {129, 65, 3}, {40, 30, 1}, {7, 5, 2}};
    for (const BlockGrid::Walk walk : VectorWalks())
        for (const Size& s : sizes) {
            SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " step " << s.step
                                              << (walk == BlockGrid::Walk::Best ? " wide" : ""));
            const PixelSurface source = NewPicture(s.w, s.h);
            DamageLog fast(s.w, s.h), plain(s.w, s.h);
            Paint(fast, OldPixel);
            Paint(plain, OldPixel);
            BlockGrid fastGrid(fast, source, s.w, s.h, s.step, walk);
            BlockGrid plainGrid(plain, source, s.w, s.h, s.step, BlockGrid::Walk::Plain);
            std::mt19937 random(static_cast<unsigned>(s.w * 7 + s.h));
            const int columns = fastGrid.Columns(), rows = fastGrid.Rows();
            std::uniform_int_distribution<int> col(0, columns - 1), row(0, rows - 1);
            struct Ray {
                int x0, y0, x1, y1, divisor, cut = 0;  // cut: samples left off at the end
            };
            Ray last[BlockGrid::kTracks] = {{columns / 2, rows / 2, 0, 0, 8},
                                            {0, 0, 0, rows - 1, 8}};
            for (int ray = 0; ray < 600; ++ray) {
                const int track = ray < 2 ? 0 : static_cast<int>(random() % BlockGrid::kTracks);
                Ray r = last[track];
                switch (random() % 8) {
                    case 0:  // anywhere
                        // Short divisors make steep rays, a block or more per sample; the
                        // longest ones are too long for 16-bit lanes, and a track switches
                        // between the walks that take them and those that do not.
                        r = {col(random),
                             row(random),
                             col(random),
                             row(random),
                             1 + static_cast<int>(random() % (ray % 4 == 0   ? 20
                                                              : ray % 9 == 2 ? 14000
                                                                             : 1200)),
                             0};
                        break;
                    case 5:  // the same ray, twice as far: the samples so far stay
                        if (r.x0 + 2 * (r.x1 - r.x0) >= 0 && r.x0 + 2 * (r.x1 - r.x0) < columns &&
                            r.y0 + 2 * (r.y1 - r.y0) >= 0 && r.y0 + 2 * (r.y1 - r.y0) < rows)
                            r = {r.x0,
                                 r.y0,
                                 r.x0 + 2 * (r.x1 - r.x0),
                                 r.y0 + 2 * (r.y1 - r.y0),
                                 2 * r.divisor,
                                 0};
                        break;
                    case 1:  // a sample more or fewer
                        r.divisor = std::max(1, r.divisor + static_cast<int>(random() % 3) - 1);
                        break;
                    case 6:  // the same ray, stopped a sample short or not
                        r.cut = 1 - r.cut;
                        break;
                    case 2:  // the start moves, as a turning line's does
                        r.y0 = std::clamp(r.y0 + static_cast<int>(random() % 3) - 1, 0, rows - 1);
                        [[fallthrough]];
                    default:  // the far end a block on
                        r.x1 =
                            std::clamp(r.x1 + static_cast<int>(random() % 3) - 1, 0, columns - 1);
                        r.y1 = std::clamp(r.y1 + (ray % 4 == 0), 0, rows - 1);
                }
                if (ray % 5 == 0) r.x1 = columns - 1;
                if (ray % 7 == 0) r.y1 = rows - 1;
                // First a steep line of five samples, the lanes past it on blocks it did not
                // copy, then the same line twice as far on its track.
                if (ray < 2)
                    r = {0, 0, columns / 2 / (2 - ray), rows / 3 / (2 - ray), 4 * (ray + 1), 0};
                last[track] = r;
                const bool line = ray % 2 == 1 || ray < 2;
                const int samples = std::max(0, (line ? r.divisor : r.divisor / 2) - r.cut);
                const int dx = line ? r.x1 - r.x0 : 2 * (r.x1 - r.x0);
                const int dy = line ? r.y1 - r.y0 : 2 * (r.y1 - r.y0);
                fastGrid.CopyAlong(r.x0, dx, r.y0, dy, r.divisor, samples, track);
                plainGrid.CopyAlong(r.x0, dx, r.y0, dy, r.divisor, samples, track);
                if (ray % 3 == 0) continue;
                fastGrid.CopyQueued();
                plainGrid.CopyQueued();
                ASSERT_EQ(fast.rects, plain.rects) << "ray " << ray;
            }
            fastGrid.CopyQueued();
            plainGrid.CopyQueued();
            EXPECT_EQ(fast.rects, plain.rects);
            EXPECT_EQ(Mask(fast, s.w, s.h), Mask(plain, s.w, s.h));
        }
}

// The row a dissolve's column takes, walking the grid's flags from `from` down to lastRow and
// wrapping to row 0; -1 when rows 0 to lastRow are all copied.
int WalkToFree(const BlockGrid& grid, int bx, int from, int lastRow) {
    if (from > lastRow) from = 0;
    for (int k = 0; k <= lastRow; ++k) {
        const int r = (from + k) % (lastRow + 1);
        if (!grid.IsCopied(bx, r)) return r;
    }
    return -1;
}

// Every flag of the grid, column by column.
std::vector<bool> Flags(const BlockGrid& grid) {
    std::vector<bool> flags;
    for (int bx = 0; bx < grid.Columns(); ++bx)
        for (int by = 0; by < grid.Rows(); ++by) flags.push_back(grid.IsCopied(bx, by));
    return flags;
}

// One round of CopyFirstFree() against the walk: each column up to the first full one takes
// the walk's row and nothing else changes.
void TakeRoundAndCheck(BlockGrid& grid, const std::vector<int>& starts, int lastRow) {
    const int count = static_cast<int>(starts.size());
    std::vector<bool> expected = Flags(grid);
    int stop = count;
    for (int bx = 0; bx < count; ++bx) {
        const int r = WalkToFree(grid, bx, starts[static_cast<size_t>(bx)], lastRow);
        if (r < 0) {
            stop = bx;
            break;
        }
        expected[static_cast<size_t>(bx * grid.Rows() + r)] = true;
    }
    ASSERT_EQ(grid.CopyFirstFree(starts.data(), count), stop);
    ASSERT_EQ(Flags(grid), expected);
}

TEST(BlockGrid, DissolveRoundsTakeTheFirstFreeRowFromEachStartAndWrap) {
    // Columns taller than a flag word, last rows on and off word boundaries, rounds until
    // every column is full: each column starts from its own row in each round, so the
    // starts meet every filling, the word boundaries and the row past the last.
    const int size = 300, step = 2;
    for (const int lastRow : {149, 63, 64, 127}) {
        SCOPED_TRACE(::testing::Message() << "last row " << lastRow);
        const PixelSurface source = NewPicture(size, size);
        PixelSurface dest(size, size);
        BlockGrid grid(dest, source, size, size, step);
        grid.LimitRowsTo(lastRow);
        for (int bx = 0; bx < grid.Columns(); ++bx)
            for (int by = 0; by < grid.Rows(); ++by)
                ASSERT_EQ(grid.IsCopied(bx, by), by > lastRow) << bx << "," << by;
        std::mt19937 random(static_cast<unsigned>(lastRow));
        std::vector<int> starts(static_cast<size_t>(grid.Columns()));
        for (int round = 0; round <= lastRow + 1; ++round) {
            for (int bx = 0; bx < grid.Columns(); ++bx)
                starts[static_cast<size_t>(bx)] =
                    bx % 3 == 0 ? static_cast<int>(random() % static_cast<unsigned>(lastRow + 2))
                                : (bx * 7 + round * 13) % (lastRow + 2);
            ASSERT_NO_FATAL_FAILURE(TakeRoundAndCheck(grid, starts, lastRow)) << "round " << round;
            grid.CopyQueued();
        }
        EXPECT_EQ(Flags(grid),
                  std::vector<bool>(static_cast<size_t>(grid.Columns() * grid.Rows()), true));
    }
}

TEST(BlockGrid, DissolveSearchFindsRowsFilledByLinesAcrossWordsAndSummaries) {
    // Rows filled by lines down the column before the round, which the dissolve's own
    // bookkeeping does not see; then one start. Columns of 150 rows (one summary word) and of
    // 4200 (more flag words than a summary word holds): the first free row lies far down,
    // across summary words, or back above the start; a full column stops the round.
    struct Case {
        int height, lastRow;
        std::vector<std::pair<int, int>> filled;  // inclusive row ranges
        int start;
    };
    const Case cases[] = {
        {150, 140, {{64, 127}}, 70},           // the next word was filled by a line
        {150, 140, {{0, 63}, {70, 140}}, 70},  // so was the first word of the wrap
        {150, 140, {{0, 140}}, 3},             // full
        {4200, 4150, {{100, 4095}}, 200},   // the next word with room is in the next summary word
        {4200, 4150, {{100, 4100}}, 4095},  // the start's word is full from the start on
        {4200, 4150, {{0, 99}, {3000, 4150}}, 3500},  // wraps, then skips a full stretch
        {4200, 4150, {{0, 4}, {6, 4150}}, 4000},      // back to a single free row above the start
        {4200, 4150, {{0, 4150}}, 17},                // full
        {4200, 4150, {}, 4150},                       // the last row itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << " rows, start " << c.start);
        const PixelSurface source = NewPicture(8, c.height);
        PixelSurface dest(8, c.height);
        BlockGrid grid(dest, source, 8, c.height, 1);
        grid.LimitRowsTo(c.lastRow);
        for (const auto& [first, last] : c.filled)
            grid.CopyAlong(0, 0, first, last - first, std::max(1, last - first), last - first);
        grid.CopyQueued();
        ASSERT_NO_FATAL_FAILURE(TakeRoundAndCheck(grid, {c.start}, c.lastRow));
        grid.CopyQueued();
    }
}

TEST(BlockGrid, DissolveRoundsAreCopiedAndReportedOnceEach) {
    // Rounds over all the columns or the first few, across the right and bottom edges, now
    // and then with a ray in the same step: the pixels are those of the blocks the walk
    // finds, and the damage of a step covers exactly the pixels it changed, once.
    struct Size {
        int w, h, step;
    };
    const Size sizes[] = {{61, 37, 2}, {50, 70, 3}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " step " << s.step);
        const PixelSurface source = NewPicture(s.w, s.h);
        DamageLog dest(s.w, s.h);
        PixelSurface expected(s.w, s.h);
        Paint(dest, OldPixel);
        Paint(expected, OldPixel);
        BlockGrid grid(dest, source, s.w, s.h, s.step);
        const int lastRow = grid.Rows() - 3;
        grid.LimitRowsTo(lastRow);
        std::mt19937 random(static_cast<unsigned>(s.w + s.h));
        for (int stepNo = 0; stepNo < 40; ++stepNo) {
            const std::vector<std::string> before = Mask(expected, s.w, s.h);
            dest.rects.clear();
            const int count = stepNo % 2 ? grid.Columns() : 1 + static_cast<int>(random() % 5);
            std::vector<int> starts(static_cast<size_t>(count));
            for (int& start : starts) start = static_cast<int>(random() % (lastRow + 1));
            // Every third step most columns start on one row, so neighbours take it together.
            if (stepNo % 3 == 0) std::fill(starts.begin() + count / 4, starts.end(), starts[0]);
            for (int bx = 0; bx < count; ++bx) {
                const int r = WalkToFree(grid, bx, starts[static_cast<size_t>(bx)], lastRow);
                if (r < 0) break;  // a full column ends the round
                CopyAlongByFormula(expected, source, s.step, bx, 0, r, 0, 1, 0);
            }
            grid.CopyFirstFree(starts.data(), count);
            if (stepNo % 4 == 1) {
                const int by = static_cast<int>(random() % (lastRow + 1));
                grid.CopyAlong(0, grid.Columns() - 1, by, 0, grid.Columns() - 1,
                               grid.Columns() - 1);
                CopyAlongByFormula(expected, source, s.step, 0, grid.Columns() - 1, by, 0,
                                   grid.Columns() - 1, grid.Columns() - 1);
            }
            grid.CopyQueued();
            const std::vector<std::string> after = Mask(expected, s.w, s.h);
            ASSERT_EQ(Mask(dest, s.w, s.h), after) << "step " << stepNo;
            std::vector<std::string> damaged(static_cast<size_t>(s.h), std::string(s.w, ' '));
            for (const auto& [x, y, w, h] : dest.rects)
                for (int py = y; py < y + h; ++py)
                    for (int px = x; px < x + w; ++px) {
                        ASSERT_EQ(damaged[py][px], ' ') << "reported twice: " << px << "," << py;
                        damaged[py][px] = '#';
                    }
            for (int py = 0; py < s.h; ++py)
                for (int px = 0; px < s.w; ++px)
                    EXPECT_EQ(damaged[py][px] == '#', before[py][px] != after[py][px])
                        << px << "," << py << " step " << stepNo;
        }
    }
}

}  // namespace
}  // namespace brisolo
