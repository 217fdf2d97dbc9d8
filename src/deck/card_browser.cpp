#include "deck/card_browser.h"

#include "deck/card_naming.h"
#include "deck/deck_texts.h"

namespace brisolo {

namespace {

std::string Position(const Deck& deck) {
    return deck_texts::Position(deck.currentIndex + 1, deck.lastIndex + 1);
}

std::string PicturePath(const Deck& deck, const std::string& name) {
    return deck.folder + "/" + name;
}

// A picture that does not decode must not leave a stale or empty box behind.
bool LoadOrPlaceholder(DeckView& view, PreviewBox box, const std::string& path) {
    if (view.LoadPicture(box, path)) return true;
    view.ShowPlaceholder(box);
    return false;
}

// The index must lie in the list; callers check it with InList or by their own bounds first.
bool IsCombinedEntry(const Deck& deck, int32_t index) {
    return HasMarker(deck.pictures[static_cast<size_t>(index)], kCombinedMarker);
}

bool InList(const Deck& deck, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < deck.pictures.size();
}

}  // namespace

// Builds the expected name by swapping the suffix, then looks it up exactly, case included:
// "K00001_Antwort.jpg" becomes "K00001__Frage.jpg". The result is empty if the deck has no such
// entry.
std::string FindQuestionFor(const Deck& deck, const std::string& answerName) {
    std::string candidate;
    for (size_t i = 0; i < answerName.size();) {
        if (answerName.compare(i, kAnswerSuffix.size(), kAnswerSuffix) == 0) {
            candidate += kQuestionSuffix;
            i += kAnswerSuffix.size();
        } else {
            candidate += answerName[i++];
        }
    }
    for (const auto& name : deck.pictures)
        if (name == candidate) return candidate;
    return "";
}

void ShowCurrentCard(const Deck& deck, DeckView& view) {
    if (!InList(deck, deck.currentIndex)) return;
    const std::string& name = deck.pictures[static_cast<size_t>(deck.currentIndex)];
    if (!HasJpgEnding(name)) return;
    const std::string path = PicturePath(deck, name);
    bool readable = true;

    if (HasMarker(name, kQuestionMarker)) {
        readable = LoadOrPlaceholder(view, PreviewBox::Question, path) && readable;
        view.SetBoxVisible(PreviewBox::Question, true);
        view.ShowPlaceholder(PreviewBox::Combined);
        view.SetBoxVisible(PreviewBox::Answer, false);
        view.SetStatus2(deck_texts::QuestionShown(Position(deck)));
    }
    if (HasMarker(name, kAnswerMarker)) {
        readable = LoadOrPlaceholder(view, PreviewBox::Answer, path) && readable;
        const std::string question = FindQuestionFor(deck, name);
        if (!question.empty())
            LoadOrPlaceholder(view, PreviewBox::Question, PicturePath(deck, question));
        view.SetBoxVisible(PreviewBox::Answer, true);
        view.SetStatus2(deck_texts::AnswerShown(Position(deck)));
    }
    if (HasMarker(name, kCombinedMarker)) {
        readable = LoadOrPlaceholder(view, PreviewBox::Combined, path) && readable;
        view.SetBoxVisible(PreviewBox::Answer, false);
        view.SetBoxVisible(PreviewBox::Question, false);
        view.SetStatus2(deck_texts::CombinedShown(Position(deck)));
    }
    // The box already shows the placeholder; the line says why.
    if (!readable) view.SetStatus2(deck_texts::PictureUnreadable(Position(deck)));
}

void ShowFirstPicture(Deck& deck, DeckView& view) {
    if (!(deck.currentIndex > 0)) return;
    deck.currentIndex = 0;
    ShowCurrentCard(deck, view);
}

void ShowPreviousPicture(Deck& deck, DeckView& view) {
    // With six entries, question, answer and combined for two cards, a step back from 3 lands on
    // the combined picture at 2 and goes on to 1.
    if (!(deck.currentIndex > 0) || !InList(deck, deck.currentIndex - 1)) return;
    deck.currentIndex -= 1;
    // The further step back would leave the list when the first card has only a combined
    // picture; the browser then stays on it.
    if (deck.allKinds && IsCombinedEntry(deck, deck.currentIndex) && deck.currentIndex > 0)
        deck.currentIndex -= 1;
    ShowCurrentCard(deck, view);
}

void ShowNextPicture(Deck& deck, DeckView& view) {
    if (!(deck.currentIndex < deck.lastIndex)) return;
    // With all kinds present the last entry is taken to be a combined picture, so stepping ends
    // one before it: in a list of six, index 4 is the end.
    if (!(deck.currentIndex < deck.lastIndex - 1 || !deck.allKinds)) return;
    if (!InList(deck, deck.currentIndex + 1)) return;
    deck.currentIndex += 1;
    // From 1 the step reaches the combined picture at 2 and goes on to 3; the InList test keeps
    // this second step inside the list.
    if (deck.allKinds && IsCombinedEntry(deck, deck.currentIndex) &&
        InList(deck, deck.currentIndex + 1))
        deck.currentIndex += 1;
    ShowCurrentCard(deck, view);
}

void ShowLastPicture(Deck& deck, DeckView& view) {
    if (!(deck.currentIndex < deck.lastIndex) || !InList(deck, deck.lastIndex)) return;
    deck.currentIndex = deck.lastIndex;
    // Steps back from a closing combined picture, to the same entry where ShowNextPicture stops.
    if (deck.allKinds && IsCombinedEntry(deck, deck.currentIndex) && deck.currentIndex > 0)
        deck.currentIndex -= 1;
    ShowCurrentCard(deck, view);
}

}  // namespace brisolo
