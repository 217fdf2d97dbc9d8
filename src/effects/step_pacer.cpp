#include "effects/step_pacer.h"

#include <cmath>

namespace brisolo {

void StepPacer::WaitUntilMs(int64_t ms) {
    // A clock may wake early (a signal, a coarse timer); the loop keeps the promise.
    while (clock_.NowMs() < ms) clock_.SleepUntilUs(ms * 1000);
}

void StepPacer::WaitUntilFractionalMs(double ms) {
    // The millisecond reading is whole, so "ms > now" ends at the first whole ms >= ms.
    WaitUntilMs(static_cast<int64_t>(std::ceil(ms)));
}

void FullCopy(Surface& dest, const Surface& source, int width, int height) {
    CopyRect(dest, 0, 0, width, height, source, 0, 0);
    dest.Flush();
}

}  // namespace brisolo
