#pragma once

#include <QString>

#include <stdexcept>

namespace fenro {

// A failure of the vault's cryptography: a phrase that is not a recovery
// phrase, or a blob that cannot be opened.
class VaultCryptoException : public std::runtime_error {
public:
    explicit VaultCryptoException(const QString& message)
        : std::runtime_error(("VaultCryptoException: " + message).toStdString())
        , message_(message)
    {
    }

    QString message() const { return message_; }

private:
    QString message_;
};

}  // namespace fenro
