#pragma once

#include <cstdint>
#include <string>

#include "deck/display_modes.h"

namespace brisolo {

// The show's background until the user picks one: a dark olive, as BGR (red in the low byte).
inline constexpr int32_t kDefaultBackgroundColor = 0x404000;

// The user's choices, taken from the main window when a show opens and fixed for it.
// transitionsEnabled and transitionKind live in AppState: they outlive one show.
struct ShowOptions {
    DisplayMode displayMode = DisplayMode::QuestionOnly;
    bool randomOrder = false;
    int32_t intervalMs = 10000;
    bool questionSoundEnabled = true;
    bool answerSoundEnabled = true;
    uint32_t backgroundColor = kDefaultBackgroundColor;
};

// The state of one running show, owned by the show window.
struct ShowRunState {
    int32_t listPosition = 0;  // 32-bit: a folder may hold more than 32767 files
    bool secondStepPending = false;
    std::string partnerPictureName;
    std::string soundStem;
    bool firstSlide = true;
    bool showHasSounds = false;
    int32_t transitionBudgetMs = 1000;
};

}  // namespace brisolo
