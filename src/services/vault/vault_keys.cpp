/*
 * Derives the credential key from a recovery phrase, or takes it from stored bytes, and proves it
 * against a key check value. A phrase is normalised, validated, stretched into a seed and reduced
 * by HKDF to the 32-byte key. The key check value is a known marker sealed with the key through
 * VaultCodec.
 */
#include "services/vault/vault_keys.h"

#include "core/async/blocking.h"
#include "services/vault/bip39.h"
#include "services/vault/key_derivation.h"
#include "services/vault/recovery_phrase.h"
#include "services/vault/vault_codec.h"
#include "services/vault/vault_crypto_exception.h"
#include "services/vault/vault_format.h"

#include <stdexcept>

namespace fenro {

namespace {

QByteArrayView bytesOf(std::string_view text)
{
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray deriveCredentialKey(const QString& mnemonic)
{
    const QByteArray seed = bip39::mnemonicSeed(mnemonic, QString());
    return hkdfSha256(seed, {}, bytesOf(vault_format::credentialKeyInfo), vault_format::keyLength);
}

}  // namespace

VaultKeys::VaultKeys(QByteArray key)
    : key_(std::move(key))
{
}

QCoro::Task<VaultKeys> VaultKeys::fromPhrase(QString phrase)
{
    // The seed depends on the exact text, so the normalised form is what gets derived: capitals or
    // doubled spaces would otherwise give another key.
    const QString mnemonic = RecoveryPhrase::normalize(phrase);
    if (!RecoveryPhrase::isValid(mnemonic))
        throw VaultCryptoException(QString::fromUtf8("Not a valid recovery phrase."));
    // The seed takes 2048 rounds of HMAC-SHA-512: keep them off the event loop.
    auto derive = [mnemonic] { return deriveCredentialKey(mnemonic); };
    QByteArray key = co_await runBlocking(std::move(derive));
    co_return VaultKeys(std::move(key));
}

VaultKeys VaultKeys::fromStoredKey(QByteArray bytes)
{
    // VaultCodec passes the key to libsodium as a bare pointer without a length, so a shorter one
    // would be read past its end.
    if (bytes.size() != vault_format::keyLength)
        throw std::invalid_argument("A vault key has 32 bytes.");
    return VaultKeys(std::move(bytes));
}

QCoro::Task<QByteArray> VaultKeys::credentialKeyBytes() const
{
    co_return QByteArray(key_);
}

QCoro::Task<QString> VaultKeys::makeKcv() const
{
    const VaultCodec codec(*this);
    QString entryKey = QString::fromLatin1(vault_format::kcvEntryKey);
    QString marker = QString::fromLatin1(vault_format::kcvMarker);
    // Each call gives a different text because of the fresh nonce, so a key check value is
    // verified by opening it, not by comparing.
    QString kcv = co_await codec.seal(std::move(entryKey), std::move(marker));
    co_return kcv;
}

QCoro::Task<bool> VaultKeys::verifiesKcv(QString kcv) const
{
    const VaultCodec codec(*this);
    try {
        QString entryKey = QString::fromLatin1(vault_format::kcvEntryKey);
        const QString opened = co_await codec.open(std::move(entryKey), std::move(kcv));
        co_return opened == QLatin1String(vault_format::kcvMarker);
    } catch (const VaultCryptoException&) {
        co_return false;
    }
}

}  // namespace fenro
