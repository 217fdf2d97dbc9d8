#pragma once

#include <QString>
#include <vector>

#include "deck/deck_audit.h"
#include "deck/deck_ports.h"

namespace brisolo {

// Lists every member of a ZIP archive with its type by the program's own check, so that the
// archive is refused exactly when the program would refuse to load it. False, with a German
// reason in error (member names escaped for a terminal), when it would be refused.
bool ReadZipInventory(const QString& path, std::vector<DeckEntry>& entries, QString& error);

// Why the program refuses an archive, in German as the tool prints it; empty for Ok.
QString RefusalText(const ZipResult& result);

// Lists a folder as an archive of it would hold it: every file and folder below it.
std::vector<DeckEntry> ListFolderEntries(const QString& folder);

}  // namespace brisolo
