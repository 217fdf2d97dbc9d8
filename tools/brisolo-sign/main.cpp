// brisolo-sign keygen SECRETFILE      writes a new secret key, prints the public key (hex)
// brisolo-sign public SECRETFILE      prints the public key of a secret key (hex)
// brisolo-sign sign SECRETFILE FILE   writes FILE.sig, the detached Ed25519 signature
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/ed25519_signature.h"

namespace {

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Created with its final mode, so a secret key is never readable by others, not even briefly.
bool WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return close(fd) == 0 && written && chmod(path.c_str(), mode) == 0;
}

std::optional<std::vector<uint8_t>> ReadSecret(const std::string& path) {
    const auto text = ReadFile(path);
    if (!text || text->size() != 64) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

int Usage() {
    std::cerr
        << "usage: brisolo-sign keygen SECRETFILE | public SECRETFILE | sign SECRETFILE FILE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    const std::string secretFile = argv[2];
    if (command == "keygen" && argc == 3) {
        const auto pair = brisolo::GenerateSigningKeyPair();
        // The secret key is readable by its owner only.
        if (!pair ||
            !WriteFile(secretFile, std::string(pair->secretKey.begin(), pair->secretKey.end()),
                       0600)) {
            std::cerr << "cannot write " << secretFile << "\n";
            return 1;
        }
        std::cout << brisolo::ToHex(pair->publicKey) << "\n";
        return 0;
    }
    const auto secret = ReadSecret(secretFile);
    if (!secret) {
        std::cerr << "no secret key in " << secretFile << "\n";
        return 1;
    }
    if (command == "public" && argc == 3) {
        std::cout << brisolo::ToHex(*brisolo::PublicKeyOf(*secret)) << "\n";
        return 0;
    }
    if (command == "sign" && argc == 4) {
        const auto data = ReadFile(argv[3]);
        const auto signature = data ? brisolo::SignDetached(*data, *secret) : std::nullopt;
        const std::string sigFile = std::string(argv[3]) + ".sig";
        if (!signature ||
            !WriteFile(sigFile, std::string(signature->begin(), signature->end()), 0644)) {
            std::cerr << "cannot sign " << argv[3] << "\n";
            return 1;
        }
        return 0;
    }
    return Usage();
}
