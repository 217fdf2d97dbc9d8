#include <algorithm>
#include <optional>

#include "effects/effect_math.h"
#include "effects/step_pacer.h"
#include "effects/transition.h"

namespace brisolo {

namespace {

struct Box {
    int32_t x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

Box ClipTo(Box b, int32_t width, int32_t height) {
    return {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, width), std::min(b.y1, height)};
}

// The side bands are a few pixels wide and as tall as the rectangle: rows from the table and
// a copy of their pixels, where a call per row would cost more than the pixels.
void CopyBox(Surface& dest, const Surface& source, const RowTable& rows, const Box& b) {
    if (b.Empty()) return;
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (!rows.Inside(b.x0, b.y0, w, h)) {
        CopyRect(dest, b.x0, b.y0, w, h, source, b.x0, b.y0);  // clipped at the box's edges
        return;
    }
    if (w <= 4) {
        for (int y = b.y0; y < b.y1; ++y) {
            uint32_t* to = rows.Dest(y) + b.x0;
            const uint32_t* from = rows.Source(y) + b.x0;
            for (int i = 0; i < w; ++i) to[i] = from[i];
        }
    } else {
        rows.Copy(b.x0, b.y0, w, h);
    }
    dest.Damage(b.x0, b.y0, w, h);
}

// Copies what of `now` lies outside `before`: four bands at most. Every rectangle of the
// effect copies the new picture to its own place, so what an earlier one copied still
// shows it, and the step looks exactly as a copy of the whole rectangle would.
void CopyNewPart(Surface& dest, const Surface& source, const RowTable& rows, const Box& now,
                 const Box& before) {
    const Box inner{std::max(now.x0, before.x0), std::max(now.y0, before.y0),
                    std::min(now.x1, before.x1), std::min(now.y1, before.y1)};
    if (inner.Empty()) {
        CopyBox(dest, source, rows, now);
        return;
    }
    CopyBox(dest, source, rows, {now.x0, now.y0, now.x1, inner.y0});
    CopyBox(dest, source, rows, {now.x0, inner.y1, now.x1, now.y1});
    CopyBox(dest, source, rows, {now.x0, inner.y0, inner.x0, inner.y1});
    CopyBox(dest, source, rows, {inner.x1, inner.y0, now.x1, inner.y1});
}

}  // namespace

void OutwardReveal(Surface& dest, const Surface& source, int16_t width, int16_t height,
                   int16_t step, int32_t budgetMs, int32_t limitMs, EffectEnv& env) {
    StepPacer pacer(env.clock, limitMs);
    const int32_t n = step > 0 ? RoundEven32(static_cast<double>(height) / step) : 0;
    // A picture of one row or less has no steps to pace: it is simply put in place.
    if (n <= 0 || width <= 0) {
        FullCopy(dest, source, width, height);
        return;
    }
    const int32_t msPerStep = MsPerStep(budgetMs, n);
    const int16_t last = RoundEven16(static_cast<double>(height) / step / 2);
    const double ratio = static_cast<double>(width) / height;
    Box shown{0, 0, 0, 0};  // the rectangle of the step before
    int shownWidth = 0;     // and the box width it was drawn into
    std::optional<RowTable> rows;

    for (int16_t i = 0; i <= last; ++i) {
        if (pacer.OverLimit()) {
            FullCopy(dest, source, width, height);
            return;
        }
        pacer.WaitUntilMs(pacer.StartMs() + int64_t{i} * msPerStep);
        const auto d = static_cast<int16_t>(i * step);
        const int32_t x = RoundEven32(width / 2.0 - ratio * d);
        const int32_t y = RoundEven32(height / 2.0 - d);
        const int32_t w = RoundEven32(2 * (ratio * d));
        // 32 bits: at the largest 16-bit heights the last rectangle is one past 32767.
        const int32_t h = 2 * i * step;
        const Box now = ClipTo({x, y, x + w, y + h}, width, height);
        // A box that grew since the step before has room the earlier rectangles did not
        // reach; then the whole rectangle is copied again.
        if (dest.Width() > shownWidth) shown = Box{0, 0, 0, 0};
        // A box that moves or grows between steps may have other rows.
        if (!rows || env.box) rows.emplace(dest, source);
        CopyNewPart(dest, source, *rows, now, shown);
        shown = now;
        shownWidth = dest.Width();
        // Written at every step, also for (0, 0): the box keeps its place then.
        if (env.box) env.box->ShiftBox(-env.boxLeftStep, -env.boxWidthStep);
        dest.Flush();
    }
}

}  // namespace brisolo
