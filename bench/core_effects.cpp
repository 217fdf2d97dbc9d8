// Drawing cost of the six reveals without any waiting (fake clock), at 1024 x 768 and
// 1920 x 1080, each beside its floor: a plain scanline copy of exactly the rectangles the
// effect drew, recorded from one run. The summary at the end gives each effect's least cost
// over the repetitions as a share of its scheduled span and as a multiple of its floor
// (goals at 1024 x 768: <= 5 % of the span and <= 2x the floor).
//
// Run:  cmake --preset dev && cmake --build --preset dev
//       build/bin/bench_core_effects            (this file)
//       build/bin/bench_core_effects --narrow   (rays and lines as on a processor without AVX2)
//       build/bin/bench_core_effects --plain    (one sample at a time, as off x86-64)
//       build/bin/bench_core_effects_schedule   (real clock: time / span and CPU / wall)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "effect_bench_support.h"
#include "effects/block_grid.h"

namespace brisolo::bench {
namespace {

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{1024, 768}, {1920, 1080}};
constexpr int kCurtain = 3;

std::string Label(int kind, Size s) {
    return std::string(KindName(kind)) + "/" + std::to_string(s.w) + "x" + std::to_string(s.h);
}

std::map<std::string, int64_t> scheduledSpanMs;

void Effect(benchmark::State& state, int kind, Size size) {
    PixelSurface source(size.w, size.h, 0x00ff00);
    PixelSurface dest(size.w, size.h, 0x0000ff);
    int64_t span = 0;
    for (auto _ : state) {
        span = RunWithoutWaiting(kind, dest, source, size.w, size.h);
        benchmark::DoNotOptimize(dest.Row(0));
    }
    scheduledSpanMs[Label(kind, size)] = span;
}

// The same rectangles, copied row by row with memcpy/memmove on the raw buffers: no
// clipping, no bookkeeping, nothing but the pixels. The curtain's moves within the box
// are replayed as moves (each step draws left half, right half, then the strip).
void Floor(benchmark::State& state, int kind, Size size) {
    PixelSurface source(size.w, size.h, 0x00ff00);
    StepLog log(size.w, size.h, 0x0000ff);
    RunWithoutWaiting(kind, log, source, size.w, size.h);
    PixelSurface dest(size.w, size.h, 0x0000ff);
    uint32_t* const to = dest.Row(0);
    const uint32_t* const from = source.Row(0);
    const size_t stride = static_cast<size_t>(size.w);
    for (auto _ : state) {
        for (const auto& step : log.steps) {
            for (size_t k = 0; k < step.size(); ++k) {
                const Rect& r = step[k];
                const size_t bytes = static_cast<size_t>(r.w) * sizeof(uint32_t);
                const bool move = kind == kCurtain && k + 1 < step.size();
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
    }
}

class Summary final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The least time of the repetitions: the machine is shared, and the drawing's own
        // cost is what is left when nothing else gets in its way.
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string name = run.run_name.function_name;
            const double ms = run.GetAdjustedRealTime();
            const auto it = ms_.find(name);
            if (it == ms_.end() || ms < it->second) ms_[name] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintSummary() const {
        std::printf("\n%-22s %10s %10s %8s %10s %9s\n", "effect", "draw ms", "floor ms", "x floor",
                    "span ms", "% span");
        for (Size s : kSizes)
            for (int kind = 0; kind < 6; ++kind) {
                const std::string label = Label(kind, s);
                const auto effect = ms_.find("Effect/" + label);
                const auto floor = ms_.find("Floor/" + label);
                if (effect == ms_.end() || floor == ms_.end()) continue;
                const int64_t span = scheduledSpanMs[label];
                std::printf("%-22s %10.2f %10.2f %8.2f %10lld", label.c_str(), effect->second,
                            floor->second, effect->second / floor->second,
                            static_cast<long long>(span));
                if (span > 0)
                    std::printf(" %8.2f%%\n", 100.0 * effect->second / span);
                else
                    std::printf(" %9s\n", "no wait");
            }
    }

  private:
    std::map<std::string, double> ms_;
};

}  // namespace
}  // namespace brisolo::bench

int main(int argc, char** argv) {
    using namespace brisolo::bench;
    for (Size s : kSizes)
        for (int kind = 0; kind < 6; ++kind) {
            benchmark::RegisterBenchmark(("Effect/" + Label(kind, s)).c_str(), Effect, kind, s)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Floor/" + Label(kind, s)).c_str(), Floor, kind, s)
                ->Unit(benchmark::kMillisecond);
        }
    // Five repetitions unless told otherwise; the summary takes the least of them.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--narrow") == 0)
            brisolo::BlockGrid::LimitWalk(brisolo::BlockGrid::Walk::Narrow);
        else if (std::strcmp(argv[i], "--plain") == 0)
            brisolo::BlockGrid::LimitWalk(brisolo::BlockGrid::Walk::Plain);
        else
            args.push_back(argv[i]);
    }
    std::string repetitions = "--benchmark_repetitions=5";
    bool given = false;
    for (size_t i = 1; i < args.size(); ++i)
        given |= std::strncmp(args[i], "--benchmark_repetitions", 23) == 0;
    if (!given) args.push_back(repetitions.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    summary.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
