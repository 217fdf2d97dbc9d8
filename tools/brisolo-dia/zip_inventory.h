#pragma once

#include <QString>
#include <vector>

#include "deck/deck_audit.h"

namespace brisolo {

// Lists every member of a ZIP archive with its type, reading each member's data through so
// that a damaged archive is found as the program's loader would find it. False, with a
// German reason in error, when the archive cannot be read to its clean end.
bool ReadZipInventory(const QString& path, std::vector<DeckEntry>& entries, QString& error);

// Lists a folder as an archive of it would hold it: every file and folder below it.
std::vector<DeckEntry> ListFolderEntries(const QString& folder);

}  // namespace brisolo
