#pragma once

#include <cstdint>
#include <string>

namespace brisolo {

// Index of the ticked display-mode option (sevOption1).
enum class DisplayMode : int16_t {
    QuestionOnly = 0,
    AnswerOnly = 1,
    CombinedOnly = 2,
    QuestionThenAnswer = 3,
    AnswerThenQuestion = 4,
    QuestionThenCombined = 5,
    AnswerThenCombined = 6,
};

// Index of the ticked effect option (effekt).
enum class TransitionKind : int16_t {
    Circle = 0,
    Pixel = 1,
    Outward = 2,
    Curtain = 3,
    Windmill = 4,
    Lines = 5,
};

// The user's choices, taken from the main window when a show opens and fixed for it.
// transitionsEnabled and transitionKind live in AppState: they outlive one show.
struct ShowOptions {
    DisplayMode displayMode = DisplayMode::QuestionOnly;
    bool randomOrder = false;
    int32_t intervalMs = 10000;
    bool questionSoundEnabled = true;
    bool answerSoundEnabled = true;
    uint32_t backgroundColor = 0x404000;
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
