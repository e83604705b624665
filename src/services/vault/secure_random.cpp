/*
 * Supplies random bytes after making sure libsodium is initialised.
 */
#include "services/vault/secure_random.h"

#include <sodium.h>

#include <stdexcept>

namespace fenro {

void ensureSodium()
{
    // sodium_init returns 1 when already initialised, so only negative results fail.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised.");
}

QByteArray secureRandomBytes(int count)
{
    ensureSodium();
    QByteArray bytes(count, '\0');
    randombytes_buf(bytes.data(), static_cast<size_t>(count));
    return bytes;
}

}  // namespace fenro
