#pragma once

#include <cmath>
#include <cstdint>

namespace brisolo {

// The effects' coordinates come from rounding halves to the even neighbour
// (round(2.5) = 2, round(-0.5) = 0); nearbyint under the default rounding mode does
// exactly that and never touches errno.
inline int32_t RoundEven32(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

// The 16-bit counters and block coordinates; every caller stays far inside the range
// because the picture sizes themselves are 16-bit.
inline int16_t RoundEven16(double value) { return static_cast<int16_t>(RoundEven32(value)); }

// The nominal time of one step; n == 0 is a picture too small to pace, and the effect
// then ends with a full copy instead of dividing by zero.
inline int32_t MsPerStep(int32_t budgetMs, int32_t n) {
    return RoundEven32(static_cast<double>(budgetMs) / n);
}

}  // namespace brisolo
