#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/update_ports.h"

namespace brisolo {

// Ed25519 detached signatures over libsodium: the check the program makes before it runs
// a downloaded updater, and the vendor's side (key pair, signing) for the signing tool.
class SodiumSignatureVerifier final : public SignatureVerifier {
  public:
    bool VerifyDetached(const std::string& data, const std::vector<uint8_t>& signature,
                        const std::vector<uint8_t>& publicKey) override;
    std::string MissingLibrary() override;
};

struct SigningKeyPair {
    std::vector<uint8_t> publicKey;  // 32 bytes
    std::vector<uint8_t> secretKey;  // 64 bytes
};

std::optional<SigningKeyPair> GenerateSigningKeyPair();
// The 64-byte signature, or nothing when the secret key is not 64 bytes.
std::optional<std::vector<uint8_t>> SignDetached(const std::string& data,
                                                 const std::vector<uint8_t>& secretKey);
// The public half of a secret key.
std::optional<std::vector<uint8_t>> PublicKeyOf(const std::vector<uint8_t>& secretKey);

std::string ToHex(const std::vector<uint8_t>& bytes);

}  // namespace brisolo
