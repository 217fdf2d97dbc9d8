#pragma once

#include <cstdint>
#include <string>

#include "base/message_port.h"
#include "base/settings_store.h"
#include "deck/deck_ports.h"

namespace brisolo {

// The colour dialog over the current colour. A cancelled or failing dialog keeps the
// colour the user had, rather than throwing the choice away.
void ChooseBackgroundColour(int32_t& backgroundColor, ColourChooser& chooser);

inline constexpr const char* kDefaultInfoAddress = "https://www.brisolo.de/Info.htm";

// Opens the information page at the stored address, else at ours. When neither opens (no
// browser, or its opener fails), a message names the page's address, so that the user can
// open it elsewhere.
void OpenInfoPage(SettingsStore& settings, AddressOpener& opener, MessagePort& messages);

}  // namespace brisolo
