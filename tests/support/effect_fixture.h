#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "effects/surface.h"
#include "effects/transition.h"
#include "support/base_fakes.h"

namespace brisolo::test {

// Every pixel of both pictures is distinct, so a pixel from the wrong place or the wrong
// picture is caught, not only "changed or not".
inline uint32_t OldPixel(int x, int y) { return 0x01000000u | (uint32_t(y) << 12) | uint32_t(x); }
inline uint32_t NewPixel(int x, int y) { return 0x02000000u | (uint32_t(y) << 12) | uint32_t(x); }

inline void Paint(PixelSurface& s, uint32_t (*pixel)(int, int)) {
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) s.Set(x, y, pixel(x, y));
}

inline PixelSurface NewPicture(int w, int h) {
    PixelSurface s(w, h);
    Paint(s, NewPixel);
    return s;
}

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// The 2 x 2 blocks that drawn rectangles cover, each as its own rectangle: a step may copy
// neighbouring blocks of a row as one span.
inline std::vector<Rect> Blocks(const std::vector<Rect>& drawn) {
    std::vector<Rect> blocks;
    for (const Rect& r : drawn)
        for (int y = r.y / 2 * 2; y < r.y + r.h; y += 2)
            for (int x = r.x / 2 * 2; x < r.x + r.w; x += 2) blocks.push_back({x, y, 2, 2});
    return blocks;
}

// The on-screen box as the effects see it: it records what each step drew and when the
// step was flushed, and lets a test act between steps (move the clock, take a snapshot).
class RecordingSurface final : public PixelSurface {
  public:
    RecordingSurface(int w, int h, FakeClock& clock) : PixelSurface(w, h), clock_(clock) {
        Paint(*this, OldPixel);
        steps.emplace_back();
    }
    void Damage(int x, int y, int w, int h) override { steps.back().push_back({x, y, w, h}); }
    void Flush() override {
        flushMs.push_back(clock_.NowMs());
        if (onFlush) onFlush(static_cast<int>(flushMs.size()) - 1, *this);
        steps.emplace_back();
    }
    int Flushes() const { return static_cast<int>(flushMs.size()); }
    // The rectangles of flushed step k.
    const std::vector<Rect>& Drawn(int k) const { return steps[static_cast<size_t>(k)]; }

    std::vector<int64_t> flushMs;
    std::vector<std::vector<Rect>> steps;
    std::function<void(int step, const RecordingSurface&)> onFlush;

  private:
    FakeClock& clock_;
};

// '#' where dest shows the new picture's own pixel, '.' where it shows the old one's, and
// '?' for anything else (a pixel moved or from the wrong place).
inline std::vector<std::string> Mask(const PixelSurface& dest, int w, int h) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = dest.At(x, y);
            row += p == NewPixel(x, y) ? '#' : p == OldPixel(x, y) ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// The rectangle the new picture covers, when it covers exactly one filled rectangle (an
// empty one when it covers nothing); nothing when the new pixels have another shape.
inline std::optional<Rect> NewArea(const PixelSurface& dest, int w, int h) {
    int x0 = w, y0 = h, x1 = -1, y1 = -1, count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dest.At(x, y) == NewPixel(x, y)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
                ++count;
            }
    if (count == 0) return Rect{0, 0, 0, 0};
    const Rect box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    if (count != box.w * box.h) return std::nullopt;
    return box;
}

inline bool AllNew(const PixelSurface& dest, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dest.At(x, y) != NewPixel(x, y)) return false;
    return true;
}

// Hands out a fixed sequence (the last value repeats) and remembers its seeds.
class ScriptedRandom final : public RandomSource {
  public:
    explicit ScriptedRandom(std::vector<double> values) : values_(std::move(values)) {}
    double Next() override {
        const double v = values_[next_];
        if (next_ + 1 < values_.size()) ++next_;
        return v;
    }
    void Seed(uint64_t seed) override { seeds.push_back(seed); }
    std::vector<uint64_t> seeds;

  private:
    std::vector<double> values_;
    size_t next_ = 0;
};

using EffectRoutine = void (*)(Surface&, const Surface&, int16_t, int16_t, int16_t, int32_t,
                               int32_t, EffectEnv&);

inline EffectRoutine RoutineFor(int kind) { return kTransitionTable[kind].run; }

inline const char* KindName(int kind) {
    return kind >= 0 && kind < kTransitionCount ? kTransitionTable[kind].caption : "none";
}

// One effect run on a w x h picture over a fake clock starting at 0.
struct EffectRun {
    EffectRun(int w, int h, int destW = 0, int destH = 0)
        : width(w),
          height(h),
          source(NewPicture(w, h)),
          dest(destW ? destW : w, destH ? destH : h, clock) {}

    void Transition(int16_t kind, int32_t budgetMs = 1000) {
        RunTransition(kind, dest, source, width, height, budgetMs, env);
    }
    void Direct(EffectRoutine routine, int32_t budgetMs = 1000) {
        routine(dest, source, static_cast<int16_t>(width), static_cast<int16_t>(height), 2,
                budgetMs, 2 * budgetMs, env);
    }
    // Moves the clock to an absolute time.
    void SetClockUs(int64_t us) { clock.AdvanceUs(us - clock.NowUs()); }

    int width, height;
    FakeClock clock{0};
    Xoshiro256Random random{1};
    EffectEnv env{clock, random};
    PixelSurface source;
    RecordingSurface dest;
};

}  // namespace brisolo::test
