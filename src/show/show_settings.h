#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/settings_store.h"
#include "deck/display_modes.h"
#include "effects/transition.h"
#include "show/show_options.h"

namespace brisolo {

// The main window's show options as the settings see them: the ticked option of each
// group (-1 for none), the check boxes, the interval text and the background colour.
struct ShowControls {
    int displayMode = 3;
    int transition = 1;
    bool effectsOn = true;
    bool randomOrder = false;
    bool questionSound = true;
    bool answerSound = true;
    std::string interval = "10";
    int32_t backgroundColor = kDefaultBackgroundColor;
};

// Reads the eight "Einstellung" keys into the controls. A missing "Fragen", or a stored
// index outside its group, keeps the current selection; a "Farbe" that is no 32-bit
// number keeps the current colour.
void LoadSettings(SettingsStore& store, ShowControls& controls);

// Writes the same eight keys; a group with nothing ticked keeps its stored value.
void SaveSettings(SettingsStore& store, const ShowControls& controls);

// The leading decimal number of a text, blanks ignored, rounded halves to even;
// 0 when the text does not begin with a number.
int64_t LeadingNumber(const std::string& text);

// The whole text (surrounding blanks allowed) as a signed 32-bit integer, or nothing.
std::optional<int32_t> ParseInt32(const std::string& text);

inline bool IsOn(const std::string& value) { return value == "an"; }

}  // namespace brisolo
