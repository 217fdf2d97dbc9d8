#pragma once

#include <string>
#include <utility>
#include <vector>

#include "deck/card_naming.h"
#include "deck/deck.h"
#include "deck/deck_view.h"

namespace brisolo {

// " Diaserie <file> enthält " followed by the counts that are above 0.
std::string DeckStatusText(const std::string& lastFileName, const KindCounts& counts);

// The display mode ticked after a load, -1 for none.
int PreselectedMode(const KindCounts& counts);

// Counts the kinds, enables and preselects the display modes, writes the status line and
// shows the first picture. An empty picture list only says so and disables the start.
void UpdateDeckSummary(Deck& deck, DeckView& view);

// The pictures UpdateDeckSummary loads into which box for this deck, in its order; the deck
// and any view are left alone. A window can decode them ahead while it is still being built.
std::vector<std::pair<PreviewBox, std::string>> FirstCardPictures(const Deck& deck);

// deckHasSounds from the sound list; the two sound options follow it.
void UpdateSoundOptions(Deck& deck, DeckView& view);

}  // namespace brisolo
