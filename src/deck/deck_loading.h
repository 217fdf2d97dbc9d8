#pragma once

#include <functional>
#include <string>

#include "base/message_port.h"
#include "base/settings_store.h"
#include "deck/deck.h"
#include "deck/deck_ports.h"
#include "deck/deck_view.h"
#include "deck/folder_listing.h"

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

// Staging folders lie beside the extraction folder, in its file system, under this prefix
// (for ".../Diatemp" it is ".../.Diatemp-").
std::string StagingPrefix(const std::string& extractionFolder);

// Removes the staging folders an interrupted load left behind; true when none remains.
bool RemoveStaleStaging(DeckFileSystem& files, const std::string& extractionFolder);

// The German message for a verdict; "" for Ok.
std::string LoadFailureText(const ZipResult& result);

// "12,4 MB", "870 KB", "12 Bytes": sizes as a message tells them.
std::string ByteSizeText(uint64_t bytes);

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
    // Called once the archive has been read, before any message: a progress display goes.
    std::function<void()> extractionEnded;
};

// Checks the archive at deck.archivePath and extracts it into a fresh staging folder beside
// the extraction folder in one reading. Only a clean, complete extraction replaces the
// extraction folder's content; otherwise the message says why and the folder is as it was.
// True when the new deck is in place.
bool Zip_Unzip(Deck& deck, DeckLoadEnv& env);

// Chooses an archive (the default set on the first run) and stores its folder for the next
// dialog; when it extracted whole, makes it the current deck and stores its name. A refused
// or failed load leaves the deck, its view and the stored name as they were. True when a
// new deck is in place.
bool LoadDeck(Deck& deck, bool& firstRun, DeckLoadEnv& env);

// Loads an archive named from outside the open dialog (the command line, another start, a
// drop) exactly as if the dialog had chosen it; a path that does not exist says so and
// changes nothing.
void LoadGivenDeck(Deck& deck, const std::string& archivePath, DeckLoadEnv& env);

}  // namespace brisolo
