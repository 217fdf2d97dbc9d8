#pragma once

#include <cstddef>

namespace brisolo {

// The bytes from one row to the next in a 32-bit picture the program lays out itself (the
// decoder's pictures, the show's canvas, the shared image of its clipped puts): the row
// rounded up to whole 64-byte cache lines, and an odd number of them, so that the rows down
// a column spread over all of the caches' sets. Rows a multiple of 4096 bytes apart (1024 or
// 2048 pixels wide) all fall into one set, and a reveal that draws down columns of them
// waits on that set: the interlaced lines took three times as long at 1024 x 768.
inline size_t RowBytesFor(int width) {
    constexpr size_t kLine = 64;
    const size_t lines = (static_cast<size_t>(width > 0 ? width : 0) * 4 + kLine - 1) / kLine;
    return (lines | 1) * kLine;
}

}  // namespace brisolo
