#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisolo {

// How close a text in the interval field is to a number of seconds the step timer can use.
enum class IntervalInput {
    Usable,      // a number of seconds within the step timer's range
    Unfinished,  // empty, a separator alone, or a number out of range: typing may mend it
    Unusable,    // anything else: letters, signs, a second separator, group separators
};

// The interval text as seconds in the user's number format: digits with at most one
// decimal separator, blanks around them. No sign, exponent or group separator, so "0,1"
// never reads as 1 in an English locale nor "1.5" as 15 in a German one.
std::optional<double> ParseIntervalSeconds(std::string_view text, std::string_view decimalPoint);

IntervalInput ClassifyIntervalText(std::string_view text, std::string_view decimalPoint);

}  // namespace brisolo
