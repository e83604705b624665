#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Key derivation functions of OpenSSL 3, used by the vault.
namespace fenro {

// HKDF with HMAC-SHA-256 (RFC 5869): extract and expand.
QByteArray hkdfSha256(QByteArrayView inputKey, QByteArrayView salt, QByteArrayView info, int length);

// PBKDF2 with HMAC-SHA-512 (the BIP-39 seed function).
QByteArray pbkdf2HmacSha512(QByteArrayView password, QByteArrayView salt, int iterations, int length);

}  // namespace fenro
