#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>
#include <functional>

#include "brisolo-dia/card_table.h"
#include "deck/deck_audit.h"

namespace brisolo {

// Renders every card of a table into question, answer and combined pictures and writes them,
// with the sounds the table names, as a deck. Sound paths are read relative to tableFolder.
// jobs: how many cards are rendered at once (at least 1); stamp: the members' time (the
// table's own, so the same table gives the same deck byte for byte; now when invalid).
// False with a German reason, and then no deck is written. progress hears of each card drawn
// (cards done, all cards), one call at a time, from whichever thread drew it.
using CardProgress = std::function<void(size_t done, size_t total)>;
bool MakeDeck(const CardTable& table, const QString& tableFolder, const QString& outPath, int jobs,
              QString& error, const QDateTime& stamp = {}, const CardProgress& progress = {});

// How many pictures a fit scaled down and how many it turned upright.
struct FitCounts {
    int scaled = 0;
    int turned = 0;
};

// Writes the files of a folder that the program uses (the audit's usable entries) as a deck.
// With a valid fit, every picture goes in upright and, when larger, scaled down to fit (see
// FitPicture; the file itself is left as it is); fitted then counts them.
bool PackFolder(const QString& folder, const DeckAudit& audit, const QString& outPath,
                QString& error, const QSize& fit = {}, FitCounts* fitted = nullptr);

// The seed of a card's wall: from its own texts, so a card keeps its look when others change.
uint32_t CardSeed(const CardText& card);

}  // namespace brisolo
