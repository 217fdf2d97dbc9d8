#pragma once

#include <string>

namespace brisolo {

// Where Brisolo keeps its files. The writable ones live in the per-user data folder,
// never beside the executable; the shipped decks are found relative to the executable.
struct AppPaths {
    std::string dataFolder;        // ~/.local/share/Brisolo
    std::string extractionFolder;  // dataFolder + "/Diatemp"
    std::string sharedDecks;       // <prefix>/share/brisolo/Dias
    std::string DefaultDeck() const { return sharedDecks + "/Graffiti.dia"; }
};

// Needs a QCoreApplication. Creates the data folder when it can; a read-only home
// leaves it missing and the program runs on with an empty deck.
AppPaths DetectAppPaths();

}  // namespace brisolo
