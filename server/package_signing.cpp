/*
 * Loads an Ed25519 key from any of three encodings into one 64-byte form and signs files with it.
 * readSigningKey() starts libsodium and tells the encodings apart by a PEM marker, then by decoded
 * length; signFile() streams the file through the hash and signs at the end. Signatures and public
 * keys leave as padded standard base64.
 */
#include "package_signing.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sodium.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace drovana::server {

namespace {
std::string toBase64(const unsigned char* p, size_t n) {
    // The encoded length counts a closing NUL: 32 bytes give 45, and the resize below leaves the
    // 44 characters.
    std::string out(sodium_base64_encoded_len(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), p, n, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::vector<unsigned char> fromBase64(const std::string& text) {
    // Base64 decodes to fewer bytes than it has characters, so the text's size is always room
    // enough.
    std::vector<unsigned char> out(text.size());
    size_t len = 0;
    // Line breaks and blanks are skipped, but any other stray character fails the decoding. The
    // empty result then matches neither key length in readSigningKey().
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return {};
    out.resize(len);
    return out;
}

SigningKey fromSeed(const unsigned char* seed) {
    SigningKey k;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    // libsodium writes the seed and then the public key into secretKey, so the separate copy in pk
    // is not needed afterwards.
    crypto_sign_seed_keypair(pk, k.secretKey.data(), seed);
    return k;
}
} // namespace

std::string SigningKey::publicKeyBase64() const {
    return toBase64(secretKey.data() + crypto_sign_SEEDBYTES, crypto_sign_PUBLICKEYBYTES);
}

SigningKey readSigningKey(const std::string& path) {
    // A negative result alone means failure; a repeated call returns 1.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read signing key " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    if (text.find("-----BEGIN") != std::string::npos) {
        // The BIO reads the string in place, so text must outlive it.
        BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
        EVP_PKEY* pkey = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(bio);
        if (!pkey)
            throw std::runtime_error("signing key " + path + " is not a PEM private key");
        unsigned char seed[32];
        size_t len = sizeof seed;
        // The type is checked before the raw bytes are taken, since other key types can also be
        // valid PEM private keys.
        const bool ok = EVP_PKEY_id(pkey) == EVP_PKEY_ED25519 &&
                        EVP_PKEY_get_raw_private_key(pkey, seed, &len) == 1 && len == sizeof seed;
        EVP_PKEY_free(pkey);
        if (!ok)
            throw std::runtime_error("signing key " + path + " is not an Ed25519 key");
        SigningKey k = fromSeed(seed);
        sodium_memzero(seed, sizeof seed);
        return k;
    }
    std::vector<unsigned char> raw = fromBase64(text);
    if (raw.size() == crypto_sign_SEEDBYTES) {
        SigningKey k = fromSeed(raw.data());
        sodium_memzero(raw.data(), raw.size());
        return k;
    }
    if (raw.size() == crypto_sign_SECRETKEYBYTES) {
        SigningKey k;
        std::copy(raw.begin(), raw.end(), k.secretKey.begin());
        sodium_memzero(raw.data(), raw.size());
        return k;
    }
    throw std::runtime_error("signing key " + path +
                             " must be a PEM Ed25519 key or base64 of 32 or 64 bytes");
}

std::string signFile(const SigningKey& key, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    crypto_sign_state st;
    crypto_sign_init(&st);
    std::vector<char> buf(1 << 16);
    // The last read comes up short and ends the loop, but its bytes still count: 100000 bytes
    // arrive as 65536 and then 34464.
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        if (in.gcount() > 0)
            crypto_sign_update(&st, reinterpret_cast<const unsigned char*>(buf.data()),
                               static_cast<unsigned long long>(in.gcount()));
    }
    unsigned char sig[crypto_sign_BYTES];
    // This is the prehashed form of Ed25519, so a verifier must use crypto_sign_final_verify()
    // over the same bytes; a plain Ed25519 check of the file rejects it.
    crypto_sign_final_create(&st, sig, nullptr, key.secretKey.data());
    return toBase64(sig, sizeof sig);
}

} // namespace drovana::server
