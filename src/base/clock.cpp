#include "base/clock.h"

#include <chrono>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace brisolo {

int64_t SteadyClock::NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::SleepUntilUs(int64_t us) {
    // Sleep for the bulk of the wait and spin only the last stretch, so a long
    // wait costs no processor time and the deadline is still met to the microsecond. With
    // the slack below a wake-up comes within some tens of microseconds; a longer spin would
    // be a large share of a reveal's millisecond steps, and a late step does not delay the
    // next, whose due time counts from the start.
    constexpr int64_t kSpinUs = 60;
    int64_t now = NowUs();
    if (us - now > kSpinUs) {
#ifdef __linux__
        // The kernel may defer a sleeper's wake-up by its timer slack (50 us by default)
        // to bundle wake-ups, and on a busy machine the tail grows to milliseconds; a
        // reveal's steps want the time they asked for. The thread's own slack comes back.
        const int oldSlack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
        prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
#endif
        std::this_thread::sleep_for(std::chrono::microseconds(us - now - kSpinUs));
#ifdef __linux__
        if (oldSlack > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(oldSlack), 0, 0, 0);
#endif
    }
    while (NowUs() < us) {
    }
}

}  // namespace brisolo
