#pragma once

#include <cstdint>

namespace brisolo {

inline constexpr int kDisplayModeCount = 7;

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

}  // namespace brisolo
