#include "deck/deck_commands.h"

namespace brisolo {

void ChooseBackgroundColour(int32_t& backgroundColor, ColourChooser& chooser) {
    try {
        if (const auto chosen = chooser.ChooseColour(backgroundColor)) backgroundColor = *chosen;
    } catch (...) {
        // A dialog that fails is treated like one that was cancelled.
    }
}

}  // namespace brisolo
