#pragma once

#include <cmath>
#include <cstdint>

namespace brisolo {

// The effects' coordinates come from rounding halves to the even neighbour
// (round(2.5) = 2, round(-0.5) = 0); nearbyint under the default rounding mode does
// exactly that and never touches errno.
// Within +-2^51, adding and taking away 1.5 * 2^52 rounds exactly as nearbyint does (the
// sum has no fraction bits left) without a call into the maths library; the rays and lines
// round two samples per block. IEEE arithmetic keeps the compiler from folding the pair.
inline double RoundEven(double value) {
    constexpr double kShift = 0x1.8p52;
    if (value > -0x1p51 && value < 0x1p51) return (value + kShift) - kShift;
    return std::nearbyint(value);
}

inline int32_t RoundEven32(double value) { return static_cast<int32_t>(RoundEven(value)); }

// The 16-bit counters and block coordinates; every caller stays far inside the range
// because the picture sizes themselves are 16-bit.
inline int16_t RoundEven16(double value) { return static_cast<int16_t>(RoundEven32(value)); }

// The nominal time of one step; n == 0 is a picture too small to pace, and the effect
// then ends with a full copy instead of dividing by zero.
inline int32_t MsPerStep(int32_t budgetMs, int32_t n) {
    return RoundEven32(static_cast<double>(budgetMs) / n);
}

}  // namespace brisolo

namespace brisolo {

// round(offset + (increment * j) / divisor) for j = 0, 1, 2, ..., halves to even, kept as a
// whole part and twice the remainder less the divisor (positive past a half, zero at one),
// so that a ray or line costs no division per sample. The result equals the floating-point
// formula: with 16-bit operands its quotient is never closer to a half than 1 / (2 * divisor)
// unless it is exactly one, far beyond a double's error. 32-bit: the sample loops run it
// twice per sample, and twice a 16-bit side and a block count both fit.
class RoundedRamp {
  public:
    RoundedRamp(int increment, int divisor, int offset) : divisor_(divisor), value_(offset) {
        int whole = increment / divisor, rest = increment % divisor;
        if (rest < 0) {
            rest += divisor;
            --whole;
        }
        stepWhole_ = whole;
        stepTwice_ = 2 * rest;
        twice_ = -divisor;
    }

    // Without branches: along a slanted ray the carries come irregularly, and mispredicted
    // jumps would cost more than the arithmetic.
    int Value() const { return value_ + int{twice_ > 0} + (int{twice_ == 0} & value_ & 1); }

    void Next() {
        twice_ += stepTwice_;
        const int carry = twice_ >= divisor_;
        twice_ -= carry ? 2 * divisor_ : 0;
        value_ += stepWhole_ + carry;
    }

  private:
    int divisor_;
    int value_;
    int stepWhole_ = 0;
    int stepTwice_ = 0;
    int twice_ = 0;
};

}  // namespace brisolo
