// Drawing cost of the six reveals without any waiting (fake clock), at 1024 x 768 and
// 1920 x 1080, each beside its floor: a plain scanline copy of exactly the rectangles the
// effect drew, recorded from one run. The summary gives each effect's least cost over the
// rounds as a share of its scheduled span and as a multiple of its floor's least cost
// ("x floor"; goals: <= 5 % of the span at 1024 x 768, <= 1.5x the floor at both sizes),
// and the median of the rounds' own ratios ("median"), which one lucky round cannot move.
//
// How the two are made comparable: the effect and its floor copy between the same two
// buffers (one source and one destination per size, every page written before the first
// timing), so both meet the same pages and the same alignment. The destination starts half
// a page after the source within its page: where source and destination rows share their
// offsets within 4 KiB pages (two large mallocs do), every load of the next row waits for
// the stores to the last one as if they overlapped, and that alone made the floor's copy up
// to three times slower. Which offsets separately allocated buffers got depended on the
// order of the allocations, so an effect and its floor could meet different ones. The rows
// lie as far apart as in the show's decoded pictures and canvas (RowBytesFor). Effect and floor are
// timed in pairs, one after the other and in alternating order, round after round, so that a slower
// or busier stretch of this shared virtual machine falls on both; each time is one whole
// reveal, after an untimed round.
//
// Run:  cmake --preset bench && cmake --build --preset bench
//       build-bench/bin/bench_core_effects           (this file)
//       build-bench/bin/bench_core_effects --narrow  (rays and lines as without AVX2)
//       build-bench/bin/bench_core_effects --plain   (one sample at a time, as off x86-64)
//       options: --rounds=N (default 21), --only=TEXT (effects whose name holds TEXT)
//       build-bench/bin/bench_core_effects_schedule   (real clock: time / span and CPU / wall)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effect_bench_support.h"

namespace brisolo::bench {
namespace {

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{1024, 768}, {1920, 1080}};
constexpr int kCurtain = 3;
constexpr uint32_t kOld = 0x0000ff, kNew = 0x00ff00;

std::string Label(int kind, Size s) {
    return std::string(KindName(kind)) + "/" + std::to_string(s.w) + "x" + std::to_string(s.h);
}

// A picture in memory whose first row starts `offset` bytes into a page, its rows as far
// apart as in the show's decoded pictures and canvas.
class BufferSurface final : public Surface {
  public:
    BufferSurface(int width, int height, uint32_t fill, size_t offset)
        : width_(width), height_(height), stride_(RowBytesFor(width) / sizeof(uint32_t)) {
        const size_t pixels = stride_ * static_cast<size_t>(height);
        const size_t bytes = (offset + pixels * sizeof(uint32_t) + kPage - 1) / kPage * kPage;
        memory_ = static_cast<char*>(std::aligned_alloc(kPage, bytes));
        if (!memory_) std::abort();
        pixels_ = reinterpret_cast<uint32_t*>(memory_ + offset);
        std::fill(pixels_, pixels_ + pixels, fill);
    }
    ~BufferSurface() override { std::free(memory_); }
    BufferSurface(const BufferSurface&) = delete;
    BufferSurface& operator=(const BufferSurface&) = delete;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    uint32_t* Row(int y) override { return pixels_ + static_cast<size_t>(y) * stride_; }
    const uint32_t* Row(int y) const override { return pixels_ + static_cast<size_t>(y) * stride_; }
    // Pixels from one row to the next.
    size_t Stride() const { return stride_; }
    static constexpr size_t kPage = 4096;

  private:
    int width_, height_;
    size_t stride_;
    char* memory_ = nullptr;
    uint32_t* pixels_ = nullptr;
};

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// One effect at one size, and what its rounds measured.
struct Case {
    int kind;
    Size size;
    std::vector<std::vector<Rect>> steps;
    int64_t spanMs = 0;
    std::vector<double> effectMs, floorMs;
};

double Effect(Case& c, Surface& dest, const Surface& source, BlockWalk walk) {
    const auto start = std::chrono::steady_clock::now();
    c.spanMs = RunWithoutWaiting(c.kind, dest, source, c.size.w, c.size.h, walk);
    benchmark::DoNotOptimize(dest.Row(0));
    benchmark::ClobberMemory();
    return MsSince(start);
}

// The same rectangles, copied row by row with memcpy/memmove on the raw buffers: no
// clipping, no bookkeeping, nothing but the pixels. The curtain's moves within the box
// are replayed as moves (each step draws left half, right half, then the strip).
double Floor(const Case& c, BufferSurface& dest, const BufferSurface& source) {
    uint32_t* const to = dest.Row(0);
    const uint32_t* const from = source.Row(0);
    const size_t stride = dest.Stride();
    const auto start = std::chrono::steady_clock::now();
    for (const auto& step : c.steps) {
        for (size_t k = 0; k < step.size(); ++k) {
            const Rect& r = step[k];
            const size_t bytes = static_cast<size_t>(r.w) * sizeof(uint32_t);
            const bool move = c.kind == kCurtain && k + 1 < step.size();
            const int shift = r.x == 0 ? 2 : -2;  // left half reads from the right
            for (int y = r.y; y < r.y + r.h; ++y) {
                uint32_t* row = to + y * stride;
                if (move)
                    std::memmove(row + r.x, row + r.x + shift, bytes);
                else
                    std::memcpy(row + r.x, from + y * stride + r.x, bytes);
            }
        }
    }
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
    return MsSince(start);
}

double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace
}  // namespace brisolo::bench

int main(int argc, char** argv) {
    using namespace brisolo;
    using namespace brisolo::bench;
    int rounds = 21;
    std::string only;
    BlockWalk walk = BlockWalk::Best;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--narrow") == 0) {
            walk = BlockWalk::Narrow;
        } else if (std::strcmp(argv[i], "--plain") == 0) {
            walk = BlockWalk::Plain;
        } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else if (std::strncmp(argv[i], "--only=", 7) == 0) {
            only = argv[i] + 7;
        } else {
            std::fprintf(stderr, "usage: %s [--narrow|--plain] [--rounds=N] [--only=TEXT]\n",
                         argv[0]);
            return 2;
        }
    }

    std::printf("%-22s %10s %10s %8s %8s %10s %9s\n", "effect", "draw ms", "floor ms", "x floor",
                "median", "span ms", "% span");
    for (Size size : kSizes) {
        BufferSurface source(size.w, size.h, kNew, 0);
        BufferSurface dest(size.w, size.h, kOld, BufferSurface::kPage / 2);
        std::vector<Case> cases;
        for (int kind = 0; kind < kTransitionCount; ++kind) {
            if (Label(kind, size).find(only) == std::string::npos) continue;
            StepLog log(size.w, size.h, kOld);
            RunWithoutWaiting(kind, log, source, size.w, size.h, walk);
            cases.push_back({kind, size, std::move(log.steps), 0, {}, {}});
        }
        for (Case& c : cases) {  // untimed: every path and table warmed once
            Effect(c, dest, source, walk);
            Floor(c, dest, source);
        }
        for (int round = 0; round < rounds; ++round) {
            for (Case& c : cases) {
                if (round % 2) {
                    c.floorMs.push_back(Floor(c, dest, source));
                    c.effectMs.push_back(Effect(c, dest, source, walk));
                } else {
                    c.effectMs.push_back(Effect(c, dest, source, walk));
                    c.floorMs.push_back(Floor(c, dest, source));
                }
            }
        }
        for (const Case& c : cases) {
            std::vector<double> ratios;
            for (size_t i = 0; i < c.effectMs.size(); ++i)
                ratios.push_back(c.effectMs[i] / c.floorMs[i]);
            const double draw = Least(c.effectMs), floor = Least(c.floorMs);
            std::printf("%-22s %10.2f %10.2f %8.2f %8.2f %10lld", Label(c.kind, size).c_str(), draw,
                        floor, draw / floor, Median(ratios), static_cast<long long>(c.spanMs));
            if (c.spanMs > 0)
                std::printf(" %8.2f%%\n", 100.0 * draw / static_cast<double>(c.spanMs));
            else
                std::printf(" %9s\n", "no wait");
        }
    }
    return 0;
}
