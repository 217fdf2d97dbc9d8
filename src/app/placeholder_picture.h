#pragma once

#include <QImage>
#include <QSize>

namespace brisolo {

// The combined preview box, in twips: the placeholder fills it.
inline constexpr int kCombinedBoxLeftTw = 0;
inline constexpr int kCombinedBoxTopTw = 2760;
inline constexpr int kCombinedBoxWidthTw = 11640;
inline constexpr int kCombinedBoxHeightTw = 3780;

// The logical resolution at which the build draws the placeholder once, into the resources:
// that of an X server and of Qt's offscreen platform unless told otherwise.
inline constexpr int kPrebuiltPlaceholderDpi = 96;

// The placeholder of the combined box: a quiet card with the program's name, ours and of
// exactly the box's size.
QImage DrawPlaceholder(QSize size);

// The placeholder for a box of this size: the one drawn at build time where it fits, else
// drawn now (its text would cost the start a font and its glyphs).
QImage Placeholder(QSize size);

}  // namespace brisolo
