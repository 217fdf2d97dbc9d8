/*
 * Turns the text of keys and signatures into bytes and accepts them only at the exact length
 * expected. The text is trimmed, tried as hex if it has two characters per expected byte, and
 * otherwise, or if a hex digit is wrong, tried as base64. Every failure comes back as an empty
 * optional, without a reason.
 */
#include "update/key_text.h"

namespace brisolo {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::optional<std::vector<uint8_t>> DecodeHex(const std::string& text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

std::optional<std::vector<uint8_t>> DecodeBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    if (text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int bits = 0;
    // Only the one or two closing "=" are left out; one anywhere else has no value in Base64Value
    // and fails the text.
    for (size_t i = 0; i < text.size() - padding; ++i) {
        const int v = Base64Value(text[i]);
        if (v < 0) return std::nullopt;
        // The buffer is never cleared: old bits drop out at the top, and only the lowest "bits"
        // bits are still waiting. "TQ==" gives 19 * 64 + 16 = 1232, of which 1232 >> 4 = 77 is the
        // byte and four zero bits remain. "TR==" leaves a 1 there and is refused below.
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    // Left-over bits must be zero, or two texts would decode to the same bytes.
    if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> DecodeKeyText(const std::string& text, size_t expectedBytes) {
    const std::string t = Trimmed(text);
    // For 32 bytes hex takes 64 characters and base64 44, for 64 bytes 128 and 88, so the length
    // tells the two forms apart.
    if (t.size() == expectedBytes * 2) {
        if (auto hex = DecodeHex(t)) return hex;
    }
    if (auto b64 = DecodeBase64(t); b64 && b64->size() == expectedBytes) return b64;
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> DecodeSignatureFile(const std::string& content) {
    // Tested before any trimming, because a raw signature may begin or end with a byte that looks
    // like a blank or line break.
    if (content.size() == kSignatureBytes) {
        return std::vector<uint8_t>(content.begin(), content.end());
    }
    return DecodeKeyText(content, kSignatureBytes);
}

}  // namespace brisolo
