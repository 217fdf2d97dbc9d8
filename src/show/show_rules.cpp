/*
 * Answers the show's questions about modes, file names and the timer without keeping any state.
 * Mode questions go through ModeInfo, which gives the kind of a card's first picture and, in
 * two-step modes, of its partner. Pictures and sounds are told apart by name alone; no file is
 * opened.
 */
#include "show/show_rules.h"

#include <cmath>

namespace brisolo {

DisplayMode DisplayModeFromButtons(const std::array<bool, kDisplayModeCount>& ticked) {
    for (int i = 0; i < kDisplayModeCount; ++i) {
        if (ticked[static_cast<size_t>(i)]) return static_cast<DisplayMode>(i);
    }
    return DisplayMode::QuestionOnly;
}

bool IsTwoStepMode(DisplayMode mode) { return ModeInfo(mode).partner.has_value(); }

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

PictureKind FirstPictureKind(DisplayMode mode) { return ModeInfo(mode).first; }

std::string PartnerPictureName(DisplayMode mode, std::string_view firstPictureName) {
    const std::optional<PictureKind> partner = ModeInfo(mode).partner;
    if (!partner) return {};
    // The name is built, not searched for, and its ending is lower case whatever the first
    // picture's was.
    return CardKey(firstPictureName) + std::string(PartSuffix(*partner)) + ".jpg";
}

bool IsSoundName(std::string_view name) {
    // Keeps size() - 3 below from wrapping around, which would make substr throw.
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
    // Testing for "inside the range" and negating it rejects NaN before the cast, which would be
    // undefined for it. 65.535 s gives 65535 and passes; 65.536 s gives nothing.
    if (!(ms >= 0.0 && ms <= kTimerMaxMs)) return std::nullopt;  // also NaN
    return static_cast<int32_t>(ms);
}

}  // namespace brisolo
