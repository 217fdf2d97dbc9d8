#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brisolo {

// One line of a deck author's card table: the opening (question side), the twist (answer
// side) and optional sound files for each side, as written in the table.
struct CardText {
    std::string opening;
    std::string twist;
    std::string questionSound;
    std::string answerSound;
    int line = 0;  // 1-based line in the table, for messages
};

struct CardTable {
    std::vector<CardText> cards;
    std::vector<std::string> errors;  // German, each naming its line
};

// Reads a UTF-8 table: one card per line, "Frage | Antwort [| Frageton [| Antwortton]]";
// "#" starts a comment line; "\n" inside a text breaks the line, "\|" is a literal bar,
// "\\" a backslash. Blank lines are skipped.
CardTable ParseCardTable(std::string_view text);

// The key of the n-th card (1-based): six digits, zero-padded, so keys sort as the table.
std::string CardKeyForNumber(int number);

inline constexpr int kMaxTableCards = 999999;

}  // namespace brisolo
