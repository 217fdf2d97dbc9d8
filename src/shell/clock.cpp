#include "shell/clock.h"

#include <chrono>
#include <thread>

namespace brisolo {

int64_t SteadyClock::NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::SleepUntilUs(int64_t us) {
    // Sleep for the bulk of the wait and spin only the last stretch, so a long
    // wait costs no processor time and the deadline is still met to the microsecond.
    constexpr int64_t kSpinUs = 300;
    int64_t now = NowUs();
    if (us - now > kSpinUs) {
        std::this_thread::sleep_for(std::chrono::microseconds(us - now - kSpinUs));
    }
    while (NowUs() < us) {
    }
}

}  // namespace brisolo
