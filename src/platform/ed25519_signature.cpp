#include "platform/ed25519_signature.h"

#include <sodium.h>

#include "platform/logging.h"
#include "platform/opened_libraries.h"
#include "platform/shared_library.h"

namespace brisolo {

namespace {

// libsodium is loaded by the first signature check, which only an update makes.
#define BRISOLO_SODIUM_CALLS(X)    \
    X(sodium_init)                 \
    X(crypto_sign_verify_detached) \
    X(crypto_sign_keypair)         \
    X(crypto_sign_detached)        \
    X(crypto_sign_ed25519_sk_to_pk)

BRISOLO_LIBRARY_CALLS(SodiumCalls, LoadSodium, kSodiumLibrary, BRISOLO_SODIUM_CALLS, lcUpdate)

// The calls once the library is loaded and initialised; null without it, and then no
// signature is good.
const SodiumCalls* Sodium() {
    // Initialised once, even with several threads, and a failure is remembered too: the library is
    // not tried again in this run. sodium_init returns 1 when it was already initialised, so only
    // negative values are errors.
    static const SodiumCalls* ready = [] {
        const SodiumCalls* calls = LoadSodium();
        return calls && calls->sodium_init() >= 0 ? calls : nullptr;
    }();
    return ready;
}

}  // namespace

std::string SodiumSignatureVerifier::MissingLibrary() { return Sodium() ? "" : kSodiumLibrary; }

bool SodiumSignatureVerifier::VerifyDetached(const std::string& data,
                                             const std::vector<uint8_t>& signature,
                                             const std::vector<uint8_t>& publicKey) {
    const SodiumCalls* sodium = Sodium();
    // The library would read 64 signature bytes and 32 key bytes whatever the vectors hold, so
    // shorter ones must not reach it. The sizes are constants from the header and need no loaded
    // library.
    if (!sodium || signature.size() != crypto_sign_BYTES ||
        publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        qCDebug(lcUpdate) << "signature refused: no signature library, or wrong sizes";
        return false;
    }
    const bool good = sodium->crypto_sign_verify_detached(
                          signature.data(), reinterpret_cast<const unsigned char*>(data.data()),
                          data.size(), publicKey.data()) == 0;
    qCDebug(lcUpdate) << "signature" << (good ? "good" : "refused") << "over" << data.size()
                      << "bytes";
    return good;
}

std::optional<SigningKeyPair> GenerateSigningKeyPair() {
    const SodiumCalls* sodium = Sodium();
    if (!sodium) return std::nullopt;
    // Both vectors get their full size here, since the library writes straight into them.
    SigningKeyPair pair{std::vector<uint8_t>(crypto_sign_PUBLICKEYBYTES),
                        std::vector<uint8_t>(crypto_sign_SECRETKEYBYTES)};
    if (sodium->crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data()) != 0) {
        return std::nullopt;
    }
    return pair;
}

std::optional<std::vector<uint8_t>> SignDetached(const std::string& data,
                                                 const std::vector<uint8_t>& secretKey) {
    const SodiumCalls* sodium = Sodium();
    if (!sodium || secretKey.size() != crypto_sign_SECRETKEYBYTES) return std::nullopt;
    std::vector<uint8_t> signature(crypto_sign_BYTES);
    // The null argument declines the signature's length, which is always 64 bytes for Ed25519.
    if (sodium->crypto_sign_detached(signature.data(), nullptr,
                                     reinterpret_cast<const unsigned char*>(data.data()),
                                     data.size(), secretKey.data()) != 0) {
        return std::nullopt;
    }
    return signature;
}

std::optional<std::vector<uint8_t>> PublicKeyOf(const std::vector<uint8_t>& secretKey) {
    const SodiumCalls* sodium = Sodium();
    if (!sodium || secretKey.size() != crypto_sign_SECRETKEYBYTES) return std::nullopt;
    std::vector<uint8_t> publicKey(crypto_sign_PUBLICKEYBYTES);
    // A libsodium secret key carries its public key in the last 32 bytes, so this only copies them
    // out.
    if (sodium->crypto_sign_ed25519_sk_to_pk(publicKey.data(), secretKey.data()) != 0) {
        return std::nullopt;
    }
    return publicKey;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        // High half first, so 0x0a becomes "0a". Every byte gives two digits, and an empty vector
        // gives an empty string.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace brisolo
