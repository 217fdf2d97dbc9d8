#pragma once

#include <cstdint>
#include <string>

#include "deck/deck_ports.h"

namespace brisolo {

// What the toolbar's buttons do; the main window implements it.
class ToolbarCommands {
  public:
    virtual ~ToolbarCommands() = default;
    virtual void LoadDeck() = 0;
    virtual void ShowUpdateWindow() = 0;
    virtual void OpenInfoPage() = 0;
    virtual void CloseMainWindow() = 0;
    virtual void PressStart() = 0;
};

// Runs the command of a toolbar key, compared exactly; false for a key that has none.
bool DispatchToolbarKey(const std::string& key, ToolbarCommands& commands);

// The colour dialog over the current colour. A cancelled or failing dialog keeps the
// colour the user had, rather than throwing the choice away.
void ChooseBackgroundColour(int32_t& backgroundColor, ColourChooser& chooser);

inline constexpr const char* kDefaultInfoAddress = "https://www.brisolo.de/Info.htm";

}  // namespace brisolo
