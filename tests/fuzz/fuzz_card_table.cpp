// Any text as the card table of `brisolo-dia make`.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "brisolo-dia/card_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const brisolo::CardTable table = brisolo::ParseCardTable(text);
    int lastLine = 0;
    for (const auto& card : table.cards) {
        // Cards come in the order of their lines, each on a line of the table.
        if (card.line <= lastLine) std::abort();
        lastLine = card.line;
    }
    return 0;
}
