#pragma once

#include <cstdint>
#include <string>

#include "deck/deck_ports.h"

namespace brisolo {

// The colour dialog over the current colour. A cancelled or failing dialog keeps the
// colour the user had, rather than throwing the choice away.
void ChooseBackgroundColour(int32_t& backgroundColor, ColourChooser& chooser);

inline constexpr const char* kDefaultInfoAddress = "https://www.brisolo.de/Info.htm";

}  // namespace brisolo
