#include "show/show_settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/settings_keys.h"

namespace brisolo {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* OnOff(bool on) { return on ? keys::kOn : keys::kOff; }

// The options stored as "an" or "aus": a new one is a row here.
struct Switch {
    const char* key;
    const char* fallback;
    bool ShowControls::*member;
};
constexpr Switch kSwitches[] = {
    {keys::kEffektaktiv, keys::kOn, &ShowControls::effectsOn},
    {keys::kZufall, keys::kOff, &ShowControls::randomOrder},
    {keys::kTonF, keys::kOn, &ShowControls::questionSound},
    {keys::kTonA, keys::kOn, &ShowControls::answerSound},
};
}  // namespace

// Finds the end of the number by hand, so that strtod sees only a sign, digits and one point,
// never an exponent or "inf". "2,5" gives 2, "1e3" gives 1, "2.5" gives 2 and "3.5" gives 4.
int64_t LeadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // A lone sign or point counts as no number.
    if (digits == 0) return 0;
    const double value = std::strtod(text.substr(start, i - start).c_str(), nullptr);
    // A long run of digits can exceed int64_t or become infinite; the limit keeps the cast below
    // defined.
    if (!std::isfinite(value) || std::fabs(value) > 9e15) return 0;
    return static_cast<int64_t>(std::nearbyint(value));
}

std::optional<int32_t> ParseInt32(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    if (b == e) return std::nullopt;
    const std::string core = text.substr(b, e - b);
    // strtoll reports overflow through errno but does not clear it on success, so an older error
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(core.c_str(), &end, 10);
    // The end pointer must reach the end of the text: "12x" is refused, not read as 12.
    if (errno != 0 || end != core.c_str() + core.size()) return std::nullopt;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

void LoadSettings(SettingsStore& store, ShowControls& c) {
    using namespace keys;
    const std::string fragen = store.Read(kEinstellung, kFragen, "");
    if (!fragen.empty()) {
        const int64_t n = LeadingNumber(fragen);
        if (n >= 0 && n < kDisplayModeCount) c.displayMode = static_cast<int>(n);
    }
    const int64_t effekt = LeadingNumber(store.Read(kEinstellung, kEffekt, kDefaultEffekt));
    if (effekt >= 0 && effekt < kTransitionCount) c.transition = static_cast<int>(effekt);
    for (const Switch& s : kSwitches)
        c.*s.member = IsOn(store.Read(kEinstellung, s.key, s.fallback));
    c.interval = store.Read(kEinstellung, kIntervall, kDefaultIntervall);
    if (auto colour =
            ParseInt32(store.Read(kEinstellung, kFarbe, std::to_string(kDefaultBackgroundColor))))
        c.backgroundColor = *colour;
}

void SaveSettings(SettingsStore& store, const ShowControls& c) {
    using namespace keys;
    if (c.displayMode >= 0 && c.displayMode < kDisplayModeCount)
        store.Write(kEinstellung, kFragen, std::to_string(c.displayMode));
    if (c.transition >= 0 && c.transition < kTransitionCount)
        store.Write(kEinstellung, kEffekt, std::to_string(c.transition));
    for (const Switch& s : kSwitches) store.Write(kEinstellung, s.key, OnOff(c.*s.member));
    store.Write(kEinstellung, kIntervall, c.interval);
    store.Write(kEinstellung, kFarbe, std::to_string(c.backgroundColor));
}

}  // namespace brisolo
