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

struct Scanned {
    bool wellFormed = false;  // digits and at most one separator, nothing else
    std::string digits;       // the number with "." as its separator, for from_chars
    bool anyDigit = false;
};

Scanned Scan(std::string_view text, std::string_view decimalPoint) {
    Scanned s;
    bool separatorSeen = false;
    text = Trimmed(text);
    while (!text.empty()) {
        const char c = text.front();
        if (c >= '0' && c <= '9') {
            s.digits.push_back(c);
            s.anyDigit = true;
            text.remove_prefix(1);
        } else if (!decimalPoint.empty() && text.substr(0, decimalPoint.size()) == decimalPoint) {
            if (separatorSeen) return s;
            separatorSeen = true;
            s.digits.push_back('.');
            text.remove_prefix(decimalPoint.size());
        } else {
            return s;
        }
    }
    s.wellFormed = true;
    return s;
}

}  // namespace

std::optional<double> ParseIntervalSeconds(std::string_view text, std::string_view decimalPoint) {
    const Scanned s = Scan(text, decimalPoint);
    if (!s.wellFormed || !s.anyDigit) return std::nullopt;
    std::string number = s.digits;
    if (number.front() == '.') number.insert(number.begin(), '0');
    double seconds = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), seconds);
    // A string of digits too long for a double still names a number, one far out of range.
    if (error == std::errc::result_out_of_range) return 1e300;
    if (error != std::errc{}) return std::nullopt;
    return seconds;
}

IntervalInput ClassifyIntervalText(std::string_view text, std::string_view decimalPoint) {
    const Scanned s = Scan(text, decimalPoint);
    if (!s.wellFormed) return IntervalInput::Unusable;
    const std::optional<double> seconds = ParseIntervalSeconds(text, decimalPoint);
    if (!seconds || !IntervalMsFromSeconds(*seconds)) return IntervalInput::Unfinished;
    return IntervalInput::Usable;
}

}  // namespace brisolo
