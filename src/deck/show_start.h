#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "deck/display_modes.h"
#include "effects/transition.h"

namespace brisolo {

// Why a show cannot start with this deck and these ticked display modes, or nothing when it
// can. pictures is the "*.jpg" list of the extraction folder; the kinds are found by the
// markers "Frage", "Antwort" and "Beid" alone. The checks run in a fixed order and the
// first failing one is the answer.
std::optional<std::string> ShowStartRefusal(bool folderExists,
                                            const std::vector<std::string>& pictures,
                                            const std::array<bool, kDisplayModeCount>& modeTicked);

// The ticked effect option with the highest index, or nothing when none is ticked (the
// previous effect then stays).
std::optional<int> TickedTransition(const std::array<bool, kTransitionCount>& effectTicked);

}  // namespace brisolo
