#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deck/card_naming.h"
#include "show/show_options.h"

namespace brisolo {

// The first ticked option, tested from 0 to 6; QuestionOnly when none is ticked.
DisplayMode DisplayModeFromButtons(const std::array<bool, kDisplayModeCount>& ticked);

// Modes 3 to 6 show a second picture of the same card at the next step.
bool IsTwoStepMode(DisplayMode mode);

// A picture of the given kind for the sequencer: the short marker ("Frage", "Antwort",
// "Beid") anywhere in the name, case-sensitive, and a name ending in "jpg" in any case.
bool IsShowPicture(std::string_view name, PictureKind kind);

// The kind of the first picture of a card in the given mode.
PictureKind FirstPictureKind(DisplayMode mode);

// The exact name of the second picture of a card: key + "_Antwort.jpg", "__Frage.jpg" or
// "_Beidseitig.jpg"; empty for the one-step modes.
std::string PartnerPictureName(DisplayMode mode, std::string_view firstPictureName);

// True when a name's last three characters, lower-cased, are "wav" or "mp3".
bool IsSoundName(std::string_view name);
// The list holds at least one sound file.
bool DetectDeckSounds(const std::vector<std::string>& files);

// The step timer accepts 0 to 65535 ms.
inline constexpr int32_t kTimerMaxMs = 65535;
// The step timer's interval before the window sets it.
inline constexpr int32_t kTimerDesignIntervalMs = 10000;
// Reveals need at least this interval.
inline constexpr int32_t kRevealMinIntervalMs = 3000;

// Seconds to milliseconds, rounded halves to even; nothing when the value does not fit the
// step timer (the caller reports that as an invalid value).
std::optional<int32_t> IntervalMsFromSeconds(double seconds);

}  // namespace brisolo
