#pragma once

#include <QDateTime>
#include <QString>

#include "brisolo-dia/card_table.h"
#include "deck/deck_audit.h"

namespace brisolo {

// Renders every card of a table into question, answer and combined pictures and writes them,
// with the sounds the table names, as a deck. Sound paths are read relative to tableFolder.
// jobs: how many cards are rendered at once (at least 1); stamp: the members' time (the
// table's own, so the same table gives the same deck byte for byte; now when invalid).
// False with a German reason, and then no deck is written.
bool MakeDeck(const CardTable& table, const QString& tableFolder, const QString& outPath, int jobs,
              QString& error, const QDateTime& stamp = {});

// Writes the files of a folder that the program uses (the audit's usable entries) as a deck.
bool PackFolder(const QString& folder, const DeckAudit& audit, const QString& outPath,
                QString& error);

// The seed of a card's wall: from its own texts, so a card keeps its look when others change.
uint32_t CardSeed(const CardText& card);

}  // namespace brisolo
