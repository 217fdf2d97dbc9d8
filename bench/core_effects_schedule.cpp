// Schedule run: every effect with the real clock on an off-screen surface at 1024 x 768.
// For each run it prints the running time against the scheduled span (goal <= 1.05; the
// clock sweep's schedule runs past 2000 ms, so it ends at its time limit), the process's
// processor time during the effect against the wall time (goal <= 50 %), and how late the
// waits returned against the step times they waited for (goal: within 1 ms).
//
// Run:  cmake --preset bench && cmake --build --preset bench
//       build-bench/bin/bench_core_effects_schedule [runs per effect, default 3] [spin]
//       ("spin" waits by spinning alone, for comparison with the sleeping wait)
//       build-bench/bin/bench_core_effects            (drawing cost against its floor)

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effect_bench_support.h"

namespace brisolo::bench {
namespace {

// The real clock, noting how far past its target every wait returned. With spinOnly it
// never sleeps: the busy wait that the sleeping one is compared with.
class WatchedClock final : public Clock {
  public:
    explicit WatchedClock(bool spinOnly) : spinOnly_(spinOnly) {}
    int64_t NowUs() override { return real_.NowUs(); }
    void SleepUntilUs(int64_t us) override {
        if (spinOnly_) {
            while (real_.NowUs() < us) {
            }
        } else {
            real_.SleepUntilUs(us);
        }
        lateUs.push_back(real_.NowUs() - us);
    }
    std::vector<int64_t> lateUs;

  private:
    bool spinOnly_;
    SteadyClock real_;
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace
}  // namespace brisolo::bench

int main(int argc, char** argv) {
    using namespace brisolo;
    using namespace brisolo::bench;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bool spinOnly = argc > 2 && std::string(argv[2]) == "spin";
    constexpr int kW = 1024, kH = 768;
    PixelSurface source(kW, kH, 0x00ff00);

    std::printf("%-9s %8s %8s %7s %7s %8s %8s %6s\n", "effect", "span ms", "ran ms", "ratio",
                "cpu %", "late max", "late p99", ">1ms");
    for (int kind = 0; kind < kTransitionCount; ++kind) {
        PixelSurface dry(kW, kH, 0x0000ff);
        const int64_t spanMs = RunWithoutWaiting(kind, dry, source, kW, kH);
        for (int run = 0; run < runs; ++run) {
            PixelSurface dest(kW, kH, 0x0000ff);
            WatchedClock clock(spinOnly);
            Xoshiro256Random random;
            EffectEnv env{clock, random};
            const double cpu0 = CpuSeconds();
            const int64_t t0 = clock.NowUs();
            RunTransition(static_cast<int16_t>(kind), dest, source, kW, kH, 1000, env);
            const double wallMs = (clock.NowUs() - t0) / 1000.0;
            const double cpuMs = (CpuSeconds() - cpu0) * 1000.0;

            std::vector<int64_t> late = clock.lateUs;
            std::sort(late.begin(), late.end());
            const int64_t maxLate = late.empty() ? 0 : late.back();
            const int64_t p99 = late.empty() ? 0 : late[late.size() * 99 / 100];
            const auto overMs =
                std::count_if(late.begin(), late.end(), [](int64_t us) { return us > 1000; });
            std::printf("%-9s %8lld %8.1f %7.3f %6.1f%% %6lldus %6lldus %6ld\n", KindName(kind),
                        static_cast<long long>(spanMs), wallMs, wallMs / spanMs,
                        100.0 * cpuMs / wallMs, static_cast<long long>(maxLate),
                        static_cast<long long>(p99), static_cast<long>(overMs));
        }
    }
    return 0;
}
