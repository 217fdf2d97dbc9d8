#include "deck/deck_commands.h"

namespace brisolo {

bool DispatchToolbarKey(const std::string& key, ToolbarCommands& commands) {
    if (key == "import") {
        commands.LoadDeck();
    } else if (key == "update") {
        commands.ShowUpdateWindow();
    } else if (key == "info") {
        commands.OpenInfoPage();
    } else if (key == "ende") {
        commands.CloseMainWindow();
    } else if (key == "einstellungen") {
        commands.PressStart();
    } else {
        return false;
    }
    return true;
}

void ChooseBackgroundColour(int32_t& backgroundColor, ColourChooser& chooser) {
    try {
        if (const auto chosen = chooser.ChooseColour(backgroundColor)) backgroundColor = *chosen;
    } catch (...) {
        // A dialog that fails is treated like one that was cancelled.
    }
}

}  // namespace brisolo
