#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace brisolo {

// Random numbers in [0, 1) behind a port, so that tests can fix the sequence.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual double Next() = 0;
    virtual void Seed(uint64_t seed) = 0;
    // The number the next Next() returns, without taking it; nothing where a source cannot
    // tell in advance.
    virtual std::optional<double> Peek() const { return std::nullopt; }
    // The next `count` numbers, the same as that many calls of Next(); one call for a whole
    // batch where a caller needs hundreds at a time.
    virtual void Fill(double* values, size_t count) {
        for (size_t i = 0; i < count; ++i) values[i] = Next();
    }
};

// xoshiro256++: statistically as good as a Mersenne twister for this use and several times
// cheaper per number; its 256-bit state is filled from the seed by splitmix64, so that
// nearby seeds (clock readings) give unrelated sequences.
class Xoshiro256Random final : public RandomSource {
  public:
    explicit Xoshiro256Random(uint64_t seed = 5489u) { Xoshiro256Random::Seed(seed); }
    // The top 53 bits give every double in [0, 1) on a 2^-53 grid and never 1.0.
    double Next() override { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }
    std::optional<double> Peek() const override {
        Xoshiro256Random copy = *this;
        return copy.Next();
    }
    void Seed(uint64_t seed) override {
        for (uint64_t& word : state_) {
            seed += 0x9e3779b97f4a7c15u;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
            word = z ^ (z >> 31);
        }
    }
    void Fill(double* values, size_t count) override {
        for (size_t i = 0; i < count; ++i) values[i] = Xoshiro256Random::Next();
    }

  private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t NextBits() {
        uint64_t* s = state_;
        const uint64_t result = Rotl(s[0] + s[3], 23) + s[0];
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
    uint64_t state_[4];
};

}  // namespace brisolo
