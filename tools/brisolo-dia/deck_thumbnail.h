#pragma once

#include <QString>

namespace brisolo {

// Writes the picture a file manager shows for a deck as a PNG: the first card's question (in
// the order of the show), else that card's first picture, upright and scaled down to fit a
// square of `size` pixels (never enlarged). Only that member is read from the archive, after
// the same survey of every member's header a load makes, so an archive a load would refuse
// for its names, links or sizes gives no picture. False with a German reason otherwise.
bool WriteDeckThumbnail(const QString& deckPath, int size, const QString& outPath, QString& error);

// The largest member the thumbnail reads: far above any card picture, far below a bomb.
inline constexpr unsigned long long kMaxThumbnailSourceBytes = 64ull << 20;

}  // namespace brisolo
