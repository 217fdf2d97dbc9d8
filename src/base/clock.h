#pragma once

#include <cstdint>

namespace brisolo {

// Time is an input: effects and timers read it through this port, tests fake it.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual int64_t NowUs() = 0;
    // Returns no earlier than the given time; a fake clock simply jumps there.
    virtual void SleepUntilUs(int64_t us) = 0;
    int64_t NowMs() { return NowUs() / 1000; }
};

// The real steady clock.
class SteadyClock final : public Clock {
  public:
    int64_t NowUs() override;
    void SleepUntilUs(int64_t us) override;
};

}  // namespace brisolo
