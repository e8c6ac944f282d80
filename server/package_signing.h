// Signing update packages: Ed25519 over the package's SHA-512 (libsodium's crypto_sign_init/update/
// final form), so a package of any size is signed and verified while it streams.
#pragma once

#include <array>
#include <string>

namespace drovana::server {

struct SigningKey {
    std::array<unsigned char, 64> secretKey{}; // libsodium layout: seed followed by the public key
    std::string publicKeyBase64() const;
};

// Reads a key file: PEM ("openssl genpkey -algorithm ed25519"), or base64 of a 32-byte seed or of a
// 64-byte libsodium secret key. Throws std::runtime_error with the reason.
SigningKey readSigningKey(const std::string& path);

// Base64 signature of the file's bytes.
std::string signFile(const SigningKey& key, const std::string& path);

} // namespace drovana::server
