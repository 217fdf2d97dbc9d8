#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

namespace brisolo {

// Random numbers in [0, 1) behind a port, so that tests can fix the sequence.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual double Next() = 0;
    virtual void Seed(uint64_t seed) = 0;
    // The next `count` numbers, the same as that many calls of Next(); one call for a whole
    // batch where a caller needs hundreds at a time.
    virtual void Fill(double* values, size_t count) {
        for (size_t i = 0; i < count; ++i) values[i] = Next();
    }
};

class Mt19937Random final : public RandomSource {
  public:
    explicit Mt19937Random(uint64_t seed = 5489u) : engine_(seed) {}
    // The top 53 bits give every double in [0, 1) on a 2^-53 grid and never 1.0.
    double Next() override { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    void Seed(uint64_t seed) override { engine_.seed(seed); }
    void Fill(double* values, size_t count) override {
        for (size_t i = 0; i < count; ++i) values[i] = Mt19937Random::Next();
    }

  private:
    std::mt19937_64 engine_;
};

}  // namespace brisolo
