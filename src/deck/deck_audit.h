#pragma once

#include <string>
#include <vector>

#include "deck/card_naming.h"

namespace brisolo {

// One member of a deck archive, or one file below a folder that is to become a deck.
struct DeckEntry {
    enum class Type { File, Folder, Other };  // Other: links, devices and the like
    std::string path;                         // "/"-separated, relative to the deck's top
    Type type = Type::File;
};

enum class Severity { Note, Warning, Error };

// What a deck author should know about one entry (or, with an empty name, the whole deck).
struct Finding {
    Severity severity = Severity::Note;
    std::string name;
    std::string text;  // German, for the deck author
};

// The parts of one card as the program finds them: exact file names, "" when missing.
struct CardParts {
    std::string key;
    std::string question, answer, combined;
    std::vector<std::string> questionSounds, answerSounds;
};

struct DeckAudit {
    std::vector<CardParts> cards;       // in the order the show presents them
    KindCounts counts;                  // as the main window counts the picture list
    std::vector<std::string> pictures;  // the picture list, sorted as the program sorts it
    std::vector<std::string> sounds;    // the sound list, sorted
    std::vector<Finding> findings;

    bool HasErrors() const;
    // The entries a packed deck should hold: the listed pictures and sounds at the top.
    std::vector<std::string> Usable() const;
};

// Judges a deck's names by the rules the program loads, counts and looks cards up by, so
// that an author learns before shipping which files the program would miscount or not find.
DeckAudit AuditDeck(const std::vector<DeckEntry>& entries);

}  // namespace brisolo
