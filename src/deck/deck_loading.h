#pragma once

#include <string>

#include "deck/deck.h"
#include "deck/deck_ports.h"
#include "deck/deck_view.h"
#include "deck/folder_listing.h"
#include "base/message_port.h"
#include "base/settings_store.h"

namespace brisolo {

// The folder part (ending in "/") and the file name of a chosen archive path.
struct ArchivePathParts {
    std::string dialogFolder;
    std::string lastFileName;
};
ArchivePathParts SplitArchivePath(const std::string& archivePath);

// Deletes every file and link in a folder and in the real folders below it; folders stay.
// A link is removed as the link it is, so nothing outside the folder is touched.
// False at the first entry that cannot be listed or deleted.
bool ClearFolder(DeckFileSystem& files, const std::string& folder);

inline constexpr const char* kInvalidArchiveText = "Ungültiges Zip-File!";
inline constexpr const char* kApplicationTitle = "Brisolo";
// Followed by the path that was given.
inline constexpr const char* kDeckNotFoundText = "Die Datei wurde nicht gefunden:\n";

// Everything a load reaches besides the deck itself.
struct DeckLoadEnv {
    SettingsStore& settings;
    ArchiveChooser& chooser;
    ZipArchive& zip;
    DeckFileSystem& files;
    FolderLister& lister;
    MessagePort& messages;
    DeckView& view;
    std::string sharedDecks;       // where the open dialog starts until the user chose a folder
    std::string defaultDeck;       // the set taken on the very first run
    std::string extractionFolder;  // deck.folder
    bool noticeEnabled = true;
    ZipProgress progress;
};

// Checks the archive at deck.archivePath and extracts it into the extraction folder in one
// reading; a refused archive says "Ungültiges Zip-File!" and leaves the folder empty.
void Zip_Unzip(Deck& deck, DeckLoadEnv& env);

// Chooses an archive (the default set on the first run), empties the extraction folder,
// extracts the archive and indexes the deck again.
void LoadDeck(Deck& deck, bool& firstRun, DeckLoadEnv& env);

// Loads an archive named from outside the open dialog (the command line, another start, a
// drop) exactly as if the dialog had chosen it; a path that does not exist says so and
// changes nothing.
void LoadGivenDeck(Deck& deck, const std::string& archivePath, DeckLoadEnv& env);

}  // namespace brisolo
