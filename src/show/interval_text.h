#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisolo {

// The interval text as seconds: digits with at most one decimal mark, blanks around them.
// Either "," or "." is the mark, whatever the user's locale, so "0,5" is half a second to a
// user with English number settings as "0.5" is to a German one; neither ever reads as 5.
// No sign, exponent or group separator.
std::optional<double> ParseIntervalSeconds(std::string_view text);

// True when the text is a number of seconds within the step timer's range.
bool IsUsableIntervalText(std::string_view text);

}  // namespace brisolo
