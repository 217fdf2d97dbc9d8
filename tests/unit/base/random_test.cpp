#include "base/random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace brisolo {
namespace {

// Counts up in steps of 1/8 and leaves Fill() to the port's default.
class Stepping final : public RandomSource {
  public:
    double Next() override { return (next_++ % 8) / 8.0; }
    void Seed(uint64_t seed) override { next_ = seed; }

  private:
    uint64_t next_ = 0;
};

std::vector<double> ByNext(RandomSource& random, size_t count) {
    std::vector<double> values(count);
    for (double& v : values) v = random.Next();
    return values;
}

TEST(RandomSource, FillHandsOutWhatNextWouldInTheSameOrder) {
    Xoshiro256Random a(42), b(42);
    Stepping c, d;
    for (auto [one, other] : {std::pair<RandomSource*, RandomSource*>{&a, &b}, {&c, &d}}) {
        one->Next();
        other->Next();
        std::vector<double> filled(1000);
        one->Fill(filled.data(), 7);
        one->Fill(filled.data() + 7, filled.size() - 7);
        EXPECT_EQ(filled, ByNext(*other, filled.size()));
    }
}

TEST(Xoshiro256Random, PeekTellsTheNextNumberWithoutTakingIt) {
    Xoshiro256Random peeked(42), plain(42);
    for (int i = 0; i < 100; ++i) {
        const std::optional<double> ahead = peeked.Peek();
        ASSERT_TRUE(ahead);
        EXPECT_EQ(*ahead, peeked.Peek());
        EXPECT_EQ(*ahead, peeked.Next());
        EXPECT_EQ(*ahead, plain.Next());
    }
}

TEST(Xoshiro256Random, ASeedStartsItsOwnSequenceAgain) {
    Xoshiro256Random random(7);
    const auto first = ByNext(random, 50);
    random.Seed(7);
    EXPECT_EQ(ByNext(random, 50), first);
    // Clock readings a microsecond apart still give unrelated numbers.
    random.Seed(8);
    const auto next = ByNext(random, 50);
    int same = 0;
    for (size_t i = 0; i < first.size(); ++i) same += first[i] == next[i];
    EXPECT_EQ(same, 0);
}

TEST(Xoshiro256Random, NumbersLieInTheHalfOpenUnitRangeAndSpreadEvenly) {
    constexpr int kBuckets = 64;
    constexpr int kDraws = 640000;
    for (uint64_t seed : {0u, 1u, 2u, 1766000000u}) {
        Xoshiro256Random random(seed);
        std::array<int, kBuckets> counts{};
        // Pairs too: consecutive numbers decide neighbouring columns of a round.
        std::array<int, 8 * 8> pairs{};
        double previous = random.Next();
        for (int i = 0; i < kDraws; ++i) {
            const double u = random.Next();
            ASSERT_GE(u, 0.0);
            ASSERT_LT(u, 1.0);
            ++counts[static_cast<int>(u * kBuckets)];
            ++pairs[static_cast<int>(previous * 8) * 8 + static_cast<int>(u * 8)];
            previous = u;
        }
        // Chi-square with 63 degrees of freedom: above 120 is a one-in-a-million event
        // for a uniform source, and the seeds are fixed.
        auto chiSquare = [](const auto& observed, double expected) {
            double sum = 0;
            for (int n : observed) sum += (n - expected) * (n - expected) / expected;
            return sum;
        };
        EXPECT_LT(chiSquare(counts, double{kDraws} / kBuckets), 120.0) << "seed " << seed;
        EXPECT_LT(chiSquare(pairs, double{kDraws} / 64), 120.0) << "seed " << seed;
    }
}

}  // namespace
}  // namespace brisolo
