#pragma once

#include <cstdint>

#include "base/clock.h"
#include "effects/surface.h"

namespace brisolo {

// The shared wait of every effect: a step starts no earlier than its scheduled time, at
// once when it is late, and the effect is over once it has run longer than its limit.
// The clock's SleepUntilUs sleeps until the step's time, so an effect neither misses its
// schedule nor holds a processor for the whole second.
class StepPacer {
  public:
    // Reads the start time t0; the effect creates its pacer at the moment it takes t0.
    StepPacer(Clock& clock, int32_t limitMs)
        : clock_(clock), limitMs_(limitMs), startMs_(clock.NowMs()) {}

    int64_t StartMs() const { return startMs_; }
    int64_t NowMs() { return clock_.NowMs(); }

    // Strictly more than the limit: an elapsed time of exactly limitMs still goes on.
    bool OverLimit() { return clock_.NowMs() - startMs_ > limitMs_; }

    // Returns once NowMs() >= ms; at once when that time has already passed.
    void WaitUntilMs(int64_t ms);

    // For the schedules computed in floating point: waits while ms > NowMs().
    void WaitUntilFractionalMs(double ms);

  private:
    Clock& clock_;
    int64_t limitMs_;
    int64_t startMs_;
};

// Ends an effect: the whole new picture at once, put on the screen before returning.
void FullCopy(Surface& dest, const Surface& source, int width, int height);

}  // namespace brisolo
