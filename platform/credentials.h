#pragma once

#include <string>

// Passwords and bearer tokens. Passwords are kept as Argon2id hashes; tokens
// are random and only their SHA-256 is stored.
namespace fenro::platform_server {

std::string hashPassword(const std::string& password);
bool passwordMatches(const std::string& hash, const std::string& password);
// Spends the same work as a real check, for unknown users.
void spendPasswordCheck(const std::string& password);

// A new bearer token: 32 random bytes, base64url without padding.
std::string newToken();
// The hex SHA-256 of a token, the only form that is stored.
std::string tokenHash(const std::string& token);
// A random public identifier with a readable prefix, e.g. "usr_3f9a…".
std::string newPublicId(const std::string& prefix);

}  // namespace fenro::platform_server
