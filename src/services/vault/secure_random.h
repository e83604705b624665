#pragma once

#include <QByteArray>

namespace fenro {

// Bytes from libsodium's cryptographically secure random source.
QByteArray secureRandomBytes(int count);

// Initialises libsodium once; every user of its functions calls this first.
void ensureSodium();

}  // namespace fenro
