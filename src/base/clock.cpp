#include "base/clock.h"

#include <chrono>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#endif

namespace brisolo {

int64_t SteadyClock::NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::SleepUntilUs(int64_t us) {
    if (NowUs() >= us) return;
#ifdef __linux__
    // The kernel may defer a sleeper's wake-up by its timer slack (50 us by default) to
    // bundle wake-ups, and on a busy machine the tail grows to milliseconds; a reveal's
    // steps want the time they asked for. The thread's own slack comes back.
    const int oldSlack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    // Woken at the time itself, on the clock the readings come from (the steady clock is
    // CLOCK_MONOTONIC): the wake-up's own delay of some microseconds is far below the
    // millisecond steps, and a spin to the microsecond would cost a share of each.
    const timespec due{static_cast<time_t>(us / 1'000'000),
                       static_cast<long>(us % 1'000'000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
    if (oldSlack > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(oldSlack), 0, 0, 0);
#else
    std::this_thread::sleep_for(std::chrono::microseconds(us - NowUs()));
#endif
    // A clock whose ticks fall between microseconds may still read just short of the time.
    while (NowUs() < us) {
    }
}

}  // namespace brisolo
