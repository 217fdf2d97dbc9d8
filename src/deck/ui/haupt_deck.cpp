/*
 * Applies a loaded deck directly to the main window's widgets: the picture counts set the mode
 * options, the status text and the ticked mode, and the sound list sets the two sound check boxes.
 * The deck's index fields and flags are updated along the way.
 */
#include "deck/card_naming.h"
#include "deck/ui/haupt.h"

namespace brisolo {

void haupt::WireDeck() {}

void haupt::UpdateDeckSummary() {
    if (deck.pictures.empty()) {
        status->setText("keine Voxtrel-Dias geladen");
        Command25->setEnabled(false);
        return;
    }
    deck.currentIndex = -1;
    deck.lastIndex = static_cast<int32_t>(deck.pictures.size()) - 1;
    Command25->setEnabled(true);
    const KindCounts k = CountKinds(deck.pictures);
    deck.allKinds = k.AllKinds();
    // The steps below only disable, so options switched off for the previous deck must be enabled
    // again first.
    for (auto* o : sevOption1) o->setEnabled(true);
    auto disable = [this](std::initializer_list<int> options) {
        for (int i : options) sevOption1[static_cast<size_t>(i)]->setEnabled(false);
    };
    // Each list names the modes that depend on the missing kind and has to agree with offeredWith
    // in kDisplayModeTable. A deck with questions only keeps just mode 0.
    if (k.questions == 0) disable({0, 2, 3, 4, 5});
    if (k.answers == 0) disable({1, 2, 3, 4, 6});
    if (k.combined == 0) disable({2, 5, 6});
    for (int i = 0; i < kDisplayModeCount; ++i)
        if (!sevOption1[static_cast<size_t>(i)]->isEnabled() && TickedDisplayMode() == i)
            TickDisplayMode(-1);
    QString text = " Diaserie " + QString::fromStdString(deck.lastFileName) + " enthält ";
    if (k.questions > 0) text += QString::number(k.questions) + " Fragen";
    if (k.answers > 0) text += ", " + QString::number(k.answers) + " Antworten";
    if (k.combined > 0) text += ", " + QString::number(k.combined) + " Frage-Antwort-Kombinationen";
    status->setText(text);
    // Comes after the loop that clears disabled ticks, so mode 2 stays ticked for a deck of
    // combined pictures only.
    if (k.answers > 0 && k.questions > 0) TickDisplayMode(3);
    else if (k.answers > 0) TickDisplayMode(1);
    else if (k.questions > 0) TickDisplayMode(0);
    else if (k.combined > 0) TickDisplayMode(2);
}

void haupt::UpdateSoundOptions() {
    deck.deckHasSounds = !deck.sounds.empty();
    sevCheck1->setEnabled(deck.deckHasSounds);
    sevCheck2->setEnabled(deck.deckHasSounds);
}

}  // namespace brisolo
