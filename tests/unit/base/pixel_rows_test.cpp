#include "base/pixel_rows.h"

#include <gtest/gtest.h>

namespace brisolo {
namespace {

TEST(RowBytesFor, RowsTakeTheFewestWholeCacheLinesAnOddNumberOfThem) {
    // Widths whose rows fill whole pages, whole lines, and neither.
    for (const int width : {1, 15, 16, 17, 32, 1000, 1024, 1920, 2048, 2560, 3840, 4096}) {
        const size_t bytes = RowBytesFor(width), row = static_cast<size_t>(width) * 4;
        EXPECT_EQ(bytes % 64, 0u) << width;
        EXPECT_EQ(bytes / 64 % 2, 1u) << width;
        EXPECT_GE(bytes, row) << width;
        EXPECT_LT(bytes, row + 128) << width;
    }
}

}  // namespace
}  // namespace brisolo
