#pragma once

#include <string>

#include "deck/deck.h"
#include "deck/deck_view.h"

namespace brisolo {

// Shows the picture at deck.currentIndex in its box and says which one it is in status2.
// An index outside the list shows nothing.
void ShowCurrentCard(const Deck& deck, DeckView& view);

// The question picture of the same card as an answer picture, or "" when the list has none.
std::string FindQuestionFor(const Deck& deck, const std::string& answerName);

// The four navigation commands (Command3, Command1, Command2, Command4). When every kind
// exists they step over the combined pictures; none of them ever leaves the list.
void ShowFirstPicture(Deck& deck, DeckView& view);
void ShowPreviousPicture(Deck& deck, DeckView& view);
void ShowNextPicture(Deck& deck, DeckView& view);
void ShowLastPicture(Deck& deck, DeckView& view);

}  // namespace brisolo
