#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brisolo {

inline constexpr size_t kPublicKeyBytes = 32;
inline constexpr size_t kSignatureBytes = 64;

// Hex (either case) or standard base64 (with padding) of exactly expectedBytes bytes;
// blanks and line breaks around the text are ignored. Nothing for any other text.
std::optional<std::vector<uint8_t>> DecodeKeyText(const std::string& text, size_t expectedBytes);

// A detached signature file holds the 64 bytes themselves, or their hex or base64 text.
std::optional<std::vector<uint8_t>> DecodeSignatureFile(const std::string& content);

}  // namespace brisolo
