#pragma once

#include "services/vault/vault_keys.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace fenro {

// Seals and opens vault entries. A blob is standard base64 of: the format
// version byte 1, a fresh 24-byte nonce, the XChaCha20-Poly1305 ciphertext of
// the UTF-8 plaintext and its 16-byte tag. The associated data is the format
// label followed by the entry key, so a blob opens only under its own entry.
class VaultCodec {
public:
    explicit VaultCodec(const VaultKeys& keys);

    QCoro::Task<QString> seal(QString entryKey, QString plaintext) const;
    // Raises VaultCryptoException "Blob is not base64.", "Unsupported blob
    // format." or "Blob failed authentication.".
    QCoro::Task<QString> open(QString entryKey, QString blob) const;

private:
    QByteArray key_;
};

}  // namespace fenro
