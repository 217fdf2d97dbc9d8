#include "effects/surface.h"

#include <algorithm>
#include <cstring>

namespace brisolo {

namespace {

// Trims one axis of the copy to [0, limit) of one surface, moving the other surface's
// start by the same amount. 64-bit, so that coordinates near the int range cannot wrap.
void ClipAxis(int64_t& pos, int64_t& otherPos, int64_t& len, int64_t limit) {
    if (pos < 0) {
        len += pos;
        otherPos -= pos;
        pos = 0;
    }
    if (pos + len > limit) len = limit - pos;
}

}  // namespace

RowTable::RowTable(Surface& dest, const Surface& source)
    : width_(std::max(0, std::min(dest.Width(), source.Width()))),
      height_(std::max(0, std::min(dest.Height(), source.Height()))) {
    dest_.reserve(static_cast<size_t>(height_));
    source_.reserve(static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        dest_.push_back(dest.Row(y));
        source_.push_back(source.Row(y));
    }
}

void CopyRect(Surface& to, int x, int y, int w, int h, const Surface& from, int sx, int sy) {
    if (w <= 0 || h <= 0) return;
    int64_t dx = x, dy = y, srcX = sx, srcY = sy, cw = w, ch = h;
    ClipAxis(srcX, dx, cw, from.Width());
    ClipAxis(srcY, dy, ch, from.Height());
    ClipAxis(dx, srcX, cw, to.Width());
    ClipAxis(dy, srcY, ch, to.Height());
    if (cw <= 0 || ch <= 0) return;

    const int tx = static_cast<int>(dx), ty = static_cast<int>(dy);
    const int fx = static_cast<int>(srcX), fy = static_cast<int>(srcY);
    const int rows = static_cast<int>(ch);
    const size_t bytes = static_cast<size_t>(cw) * sizeof(uint32_t);
    // The grid effects copy hundreds of thousands of 2 x 2 blocks: a call per row would
    // cost more than the pixels. Different surfaces cannot overlap.
    if (&to != &from && cw <= 4) {
        for (int r = 0; r < rows; ++r) {
            uint32_t* d = to.Row(ty + r) + tx;
            const uint32_t* s = from.Row(fy + r) + fx;
            for (int64_t i = 0; i < cw; ++i) d[i] = s[i];
        }
        to.Damage(tx, ty, static_cast<int>(cw), rows);
        return;
    }
    // memmove covers overlap within a row; across rows, walking upwards when the copy moves
    // down never overwrites a source row before it has been read.
    if (&to == &from && ty > fy) {
        for (int r = rows - 1; r >= 0; --r) {
            std::memmove(to.Row(ty + r) + tx, from.Row(fy + r) + fx, bytes);
        }
    } else {
        for (int r = 0; r < rows; ++r) {
            std::memmove(to.Row(ty + r) + tx, from.Row(fy + r) + fx, bytes);
        }
    }
    if (&to == &from)
        to.Moved(tx, ty, static_cast<int>(cw), rows, tx - fx, ty - fy);
    else
        to.Damage(tx, ty, static_cast<int>(cw), rows);
}

}  // namespace brisolo
