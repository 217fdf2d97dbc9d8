#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brisolo {

// The main window's one current deck. The two lists are the authority; every count,
// flag and index is derived from them when the deck is indexed again.
struct Deck {
    std::string folder;                 // the extraction folder, ending without "/"
    std::vector<std::string> pictures;  // File1: "*.jpg", sorted
    std::vector<std::string> sounds;    // File2: "*.wav;*.mp3", sorted
    std::string archivePath;
    std::string dialogFolder;
    std::string lastFileName = "unbekannt";
    bool deckHasSounds = false;
    bool allKinds = false;
    int32_t currentIndex = -1;
    int32_t lastIndex = -1;
};

}  // namespace brisolo
