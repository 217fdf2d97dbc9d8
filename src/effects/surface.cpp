#include "effects/surface.h"

#include <algorithm>
#include <cstring>

namespace brisolo {

void CopyRect(Surface& to, int x, int y, int w, int h, const Surface& from, int sx, int sy) {
    if (w <= 0 || h <= 0) return;
    // Clip against the source, then against the destination, moving both corners together.
    auto clip = [&](int& pos, int& other, int& len, int limit) {
        if (pos < 0) {
            len += pos;
            other -= pos;
            pos = 0;
        }
        if (pos + len > limit) len = limit - pos;
    };
    clip(sx, x, w, from.Width());
    clip(sy, y, h, from.Height());
    clip(x, sx, w, to.Width());
    clip(y, sy, h, to.Height());
    if (w <= 0 || h <= 0) return;

    const size_t bytes = static_cast<size_t>(w) * sizeof(uint32_t);
    // memmove handles overlap within a row; rows are walked in the direction that never
    // overwrites a source row before it has been read.
    if (&to == &from && y > sy) {
        for (int r = h - 1; r >= 0; --r) {
            std::memmove(to.Row(y + r) + x, from.Row(sy + r) + sx, bytes);
        }
    } else {
        for (int r = 0; r < h; ++r) {
            std::memmove(to.Row(y + r) + x, from.Row(sy + r) + sx, bytes);
        }
    }
    to.Damage(x, y, w, h);
}

}  // namespace brisolo
