/*
 * Wraps libsodium for password hashing, random tokens and public ids. The public functions reach
 * ensureSodium before using the library, so callers need no set-up. Passwords get a deliberately
 * slow salted hash, while tokens, being random already, get a fast one.
 */
#include "credentials.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace fenro::platform_server {

namespace {

void ensureSodium()
{
    // Runs once per process, even with concurrent first calls. sodium_init returns 1 when already
    // initialised, hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

std::string hex(const unsigned char* bytes, size_t length)
{
    std::vector<char> text(length * 2 + 1);
    sodium_bin2hex(text.data(), text.size(), bytes, length);
    return std::string(text.data(), length * 2);
}

}  // namespace

std::string hashPassword(const std::string& password)
{
    ensureSodium();
    char hash[crypto_pwhash_STRBYTES];
    // The resulting string carries its salt and cost settings, so verifying needs nothing else.
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("Out of memory while hashing a password");
    return hash;
}

bool passwordMatches(const std::string& hash, const std::string& password)
{
    ensureSodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void spendPasswordCheck(const std::string& password)
{
    // Made once, with the same settings as real hashes, so that checking against it costs the
    // same.
    static const std::string decoy = hashPassword("decoy password for unknown users");
    passwordMatches(decoy, password);
}

std::string newToken()
{
    ensureSodium();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

std::string tokenHash(const std::string& token)
{
    ensureSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    // Unsalted, so equal tokens give equal hashes and can be looked up by them.
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return hex(digest, sizeof digest);
}

std::string newPublicId(const std::string& prefix)
{
    ensureSodium();
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    // 12 bytes become 24 hex digits, so the prefix "req" gives 28 characters.
    return prefix + "_" + hex(bytes, sizeof bytes);
}

}  // namespace fenro::platform_server
