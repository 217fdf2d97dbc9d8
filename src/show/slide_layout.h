#pragma once

#include <cmath>
#include <cstdint>

namespace brisolo {

// A picture box's place and size in twips, relative to the show window. Held as doubles
// because the box steps of the growing-rectangle reveal are fractions of a pixel.
struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Box&) const = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Twips per pixel at 96 dots per inch.
inline constexpr double kTwipsPerPixelAt96Dpi = 15.0;

// Rounds to the nearest integer, halves to the even neighbour (the default rounding mode).
inline int64_t RoundHalfEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// A box's inner size in whole pixels, as the reveals receive it.
inline int PixelsOf(double twips, double twipsPerPixel) {
    return static_cast<int>(RoundHalfEven(twips / twipsPerPixel));
}

// Centres Picture1's area on the screen and puts Picture2 exactly over it, whatever
// Picture2 showed or where it stood. A picture larger than the screen gets negative
// coordinates and keeps its centre in the middle of the screen.
void CenterPictureArea(Box& picture1, Box& picture2, double screenWidth, double screenHeight);

}  // namespace brisolo
