#include "show/show_rules.h"

#include <cmath>

namespace brisolo {

DisplayMode DisplayModeFromButtons(const std::array<bool, kDisplayModes>& ticked) {
    for (int i = 0; i < kDisplayModes; ++i) {
        if (ticked[static_cast<size_t>(i)]) return static_cast<DisplayMode>(i);
    }
    return DisplayMode::QuestionOnly;
}

bool IsTwoStepMode(DisplayMode mode) {
    return mode >= DisplayMode::QuestionThenAnswer && mode <= DisplayMode::AnswerThenCombined;
}

bool IsShowPicture(std::string_view name, PictureKind kind) {
    if (!HasJpgEnding(name)) return false;
    switch (kind) {
        case PictureKind::Question:
            return HasMarker(name, kQuestionMarker);
        case PictureKind::Answer:
            return HasMarker(name, kAnswerMarker);
        case PictureKind::Combined:
            return HasMarker(name, kCombinedShortMarker);
    }
    return false;
}

PictureKind FirstPictureKind(DisplayMode mode) {
    switch (mode) {
        case DisplayMode::AnswerOnly:
        case DisplayMode::AnswerThenQuestion:
        case DisplayMode::AnswerThenCombined:
            return PictureKind::Answer;
        case DisplayMode::CombinedOnly:
            return PictureKind::Combined;
        default:
            return PictureKind::Question;
    }
}

std::string PartnerPictureName(DisplayMode mode, std::string_view firstPictureName) {
    std::string_view suffix;
    switch (mode) {
        case DisplayMode::QuestionThenAnswer:
            suffix = kAnswerSuffix;
            break;
        case DisplayMode::AnswerThenQuestion:
            suffix = kQuestionSuffix;
            break;
        case DisplayMode::QuestionThenCombined:
        case DisplayMode::AnswerThenCombined:
            suffix = kCombinedSuffix;
            break;
        default:
            return {};
    }
    return CardKey(firstPictureName) + std::string(suffix) + ".jpg";
}

bool IsSoundName(std::string_view name) {
    if (name.size() < 3) return false;
    std::string tail(name.substr(name.size() - 3));
    for (char& c : tail) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return tail == "wav" || tail == "mp3";
}

bool DetectDeckSounds(const std::vector<std::string>& files) {
    for (const auto& name : files) {
        if (IsSoundName(name)) return true;
    }
    return false;
}

std::optional<int32_t> IntervalMsFromSeconds(double seconds) {
    const double ms = std::nearbyint(seconds * 1000.0);
    if (!(ms >= 0.0 && ms <= kTimerMaxMs)) return std::nullopt;  // also NaN
    return static_cast<int32_t>(ms);
}

}  // namespace brisolo
