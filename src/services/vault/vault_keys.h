#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace fenro {

// The vault's 32-byte credential key. Derived once from the recovery phrase
// (enable, restore) and afterwards rebuilt from the stored key bytes.
class VaultKeys {
public:
    // Raises VaultCryptoException "Not a valid recovery phrase." for a phrase
    // that is not a valid BIP-39 English mnemonic after normalising.
    static QCoro::Task<VaultKeys> fromPhrase(QString phrase);
    static VaultKeys fromStoredKey(QByteArray bytes);

    QCoro::Task<QByteArray> credentialKeyBytes() const;
    QCoro::Task<QString> makeKcv() const;
    // True when `kcv` opens under this key to the marker; a blob that cannot
    // be opened gives false.
    QCoro::Task<bool> verifiesKcv(QString kcv) const;

private:
    friend class VaultCodec;
    explicit VaultKeys(QByteArray key);

    QByteArray key_;
};

}  // namespace fenro
