// Any text in the stored settings: each line of the input is one stored value, in the order
// of the keys below. Loading must keep every control within its range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/settings_keys.h"
#include "base/settings_store.h"
#include "show/show_settings.h"
#include "support/base_fakes.h"
#include "update/key_text.h"
#include "update/update_settings.h"

using namespace brisolo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> values;
    size_t from = 0;
    // The piece after the last newline is added below the loop, so there is at least one value:
    // "a\nb" gives "a" and "b", and empty input gives one empty string.
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        values.push_back(text.substr(from, at - from));
    values.push_back(text.substr(from));

    const char* keysInOrder[] = {
        keys::kFragen, keys::kEffekt,    keys::kEffektaktiv, keys::kZufall,     keys::kTonF,
        keys::kTonA,   keys::kIntervall, keys::kFarbe,       keys::kUpdateHost, keys::kUpdateKey};
    MemorySettingsStore store;
    // Fewer than ten lines leave the later keys unset; lines past the tenth are not stored.
    for (size_t i = 0; i < values.size() && i < std::size(keysInOrder); ++i)
        store.Write(keys::kEinstellung, keysInOrder[i], values[i]);

    ShowControls controls;
    LoadSettings(store, controls);
    // -1 is a permitted value of both; the counts themselves lie one past the top.
    if (controls.displayMode < -1 || controls.displayMode >= kDisplayModeCount ||
        controls.transition < -1 || controls.transition >= kTransitionCount)
        std::abort();
    SaveSettings(store, controls);

    (void)ReadUpdateServer(store);
    (void)DecodeKeyText(ReadUpdateKeyText(store), 32);
    (void)DecodeSignatureFile(text);
    (void)LeadingNumber(text);
    // Text that is no number is passed over; a number such as 7 must come back as 7 from its own
    // decimal text.
    if (const auto n = ParseInt32(text); n && ParseInt32(std::to_string(*n)) != n) std::abort();
    return 0;
}
