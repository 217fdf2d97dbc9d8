#include "effects/effect_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brisolo {
namespace {

TEST(EffectMath, RoundsHalvesToEven) {
    struct Case {
        double value;
        int32_t rounded;
    };
    const Case cases[] = {{0.5, 0},
                          {1.5, 2},
                          {2.5, 2},
                          {-0.5, 0},
                          {-1.5, -2},
                          {-2.5, -2},
                          {511.5, 512},
                          {510.5, 510},
                          {2.6, 3},
                          {-2.6, -3},
                          {0.49999999999999994, 0},
                          {-0.49999999999999994, 0}};
    for (const Case& c : cases) EXPECT_EQ(RoundEven32(c.value), c.rounded) << c.value;
    // Beyond the shortcut's range the result is still nearbyint's.
    for (double v : {0x1p51 + 0.5, -0x1p51 - 1.5, 0x1p53, 1e300, -0.0})
        EXPECT_EQ(RoundEven(v), std::nearbyint(v)) << v;
    EXPECT_EQ(MsPerStep(1000, 384), 3);
    EXPECT_EQ(MsPerStep(1000, 400), 2);
    EXPECT_EQ(MsPerStep(1000, 3000), 0);
}

// The ramp must give exactly what the floating-point formula gives, ties included, for
// the divisors and slopes the rays and lines use (odd divisors make quarter and half steps).
TEST(EffectMath, RampMatchesTheFloatingPointFormula) {
    for (int divisor : {1, 2, 3, 7, 766, 767, 768, 1023, 1024, 1080, 1920, 32767}) {
        for (int increment : {0, 1, -1, 2, -2, 3, 255, -256, 511, -512, 767, 1919, -1920}) {
            for (int offset : {0, 1, 192, 256, -3}) {
                RoundedRamp ramp(increment, divisor, offset);
                for (int j = 0; j <= divisor && j <= 2100; ++j, ramp.Next()) {
                    const double formula =
                        static_cast<double>(increment * j) / static_cast<double>(divisor) + offset;
                    ASSERT_EQ(ramp.Value(), static_cast<int64_t>(std::nearbyint(formula)))
                        << increment << " * " << j << " / " << divisor << " + " << offset;
                }
            }
        }
    }
}

}  // namespace
}  // namespace brisolo
