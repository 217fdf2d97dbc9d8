#include "show/interval_text.h"

#include <charconv>

#include "show/show_rules.h"

namespace brisolo {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<double> ParseIntervalSeconds(std::string_view text) {
    std::string number;  // with "." as its mark, for from_chars
    bool markSeen = false, anyDigit = false;
    for (const char c : Trimmed(text)) {
        if (c >= '0' && c <= '9') {
            number.push_back(c);
            anyDigit = true;
        } else if ((c == ',' || c == '.') && !markSeen) {
            markSeen = true;
            number.push_back('.');
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (number.front() == '.') number.insert(number.begin(), '0');
    double seconds = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), seconds);
    // A string of digits too long for a double still names a number, one far out of range.
    if (error == std::errc::result_out_of_range) return 1e300;
    if (error != std::errc{}) return std::nullopt;
    return seconds;
}

bool IsUsableIntervalText(std::string_view text) {
    const std::optional<double> seconds = ParseIntervalSeconds(text);
    return seconds && IntervalMsFromSeconds(*seconds);
}

}  // namespace brisolo
