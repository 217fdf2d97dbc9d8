/*
 * Rewrites a name piece by piece into printable text: at each position SequenceLength tells
 * whether a valid UTF-8 character starts there, and PrintableName then copies it, doubles it or
 * has its bytes escaped.
 */
#include "deck/printable_name.h"

#include <cstdio>

namespace brisolo {

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    // Four characters such as \x1B and the terminating null.
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02X", byte);
    out += buf;
}

// Length of the well-formed UTF-8 sequence at text[at], 0 when there is none.
size_t SequenceLength(const std::string& text, size_t at) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = b(at);
    size_t len = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0)
        len = 2, min = 0x80, cp = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        len = 3, min = 0x800, cp = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        len = 4, min = 0x10000, cp = lead & 0x07;
    else
        return 0;
    // Has to come before the continuation bytes are read: a sequence cut off by the end of the
    // text counts as malformed.
    if (at + len > text.size()) return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((b(at + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(at + i) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past Unicode's end. C0 AF decodes to 0x2F,
    // below the two-byte minimum 0x80, so it gives 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string PrintableName(const std::string& name, size_t maxBytes) {
    std::string out;
    for (size_t at = 0; at < name.size();) {
        // Tested between pieces, so no character or escape is split; the last piece and the mark
        // may go beyond maxBytes.
        if (out.size() >= maxBytes) {
            out += "…";
            break;
        }
        const auto byte = static_cast<unsigned char>(name[at]);
        const size_t len = SequenceLength(name, at);
        // U+0080..U+009F are the C1 controls, which some terminals obey as escapes.
        const bool c1 = len == 2 && byte == 0xC2 && static_cast<unsigned char>(name[at + 1]) < 0xA0;
        // A malformed sequence advances by one byte only, so the byte after it is judged anew: E2
        // 41 becomes \xE2A.
        if (len == 0 || byte < 0x20 || byte == 0x7F || c1) {
            AppendEscaped(out, byte);
            if (c1) AppendEscaped(out, static_cast<unsigned char>(name[at + 1]));
            at += c1 ? 2 : 1;
        } else if (byte == '\\') {
            out += "\\\\";
            ++at;
        } else {
            out.append(name, at, len);
            at += len;
        }
    }
    return out;
}

}  // namespace brisolo
