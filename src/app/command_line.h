#pragma once

#include <string>
#include <vector>

namespace brisolo {

// What the command line asks for. It is read before Qt starts, so that the help and the
// version need no display and touch nothing of the user's.
struct CommandLine {
    enum class Action { Run, Usage, Version, Refuse };
    Action action = Action::Run;
    std::string deck;     // the deck named, as given; empty when none
    std::string refused;  // the option that was not understood
    // The program's name and Qt's own options with their values, for QApplication; the
    // deck stays out, so that Qt never takes a deck's name for one of its options.
    std::vector<std::string> qtArguments;
};

// "-h", "--help", "--version", Qt's own options, a deck; "--" ends the options, so a deck
// whose name begins with "-" can follow it. The first of several decks counts.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

}  // namespace brisolo
