/*
 * Encrypts and decrypts single vault entries with libsodium. Sealing lays out version byte, nonce,
 * ciphertext and tag in one buffer and encodes it as base64; opening undoes these steps in reverse
 * and checks the format before it decrypts. Both build the associated data the same way, so any
 * change to it makes existing blobs impossible to open.
 */
#include "services/vault/vault_codec.h"

#include "services/vault/secure_random.h"
#include "services/vault/vault_crypto_exception.h"
#include "services/vault/vault_format.h"

#include <sodium.h>

namespace fenro {

namespace {

// The format's lengths size the buffers handed to libsodium, so a mismatch must stop the build.
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == vault_format::nonceLength);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == vault_format::tagLength);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == vault_format::keyLength);

constexpr int headerLength = 1 + vault_format::nonceLength;

// For the entry key "__kcv__" this gives "fenro-vault-v1:__kcv__".
QByteArray associatedData(const QString& entryKey)
{
    return QByteArray(vault_format::label.data(), static_cast<qsizetype>(vault_format::label.size())) + entryKey.toUtf8();
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

QByteArray decodeBase64(const QString& blob)
{
    auto decoded = QByteArray::fromBase64Encoding(blob.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 would turn characters outside Latin-1 into '?', which base64 rejects anyway.
    if (!decoded)
        throw VaultCryptoException(QStringLiteral("Blob is not base64."));
    return *decoded;
}

}  // namespace

VaultCodec::VaultCodec(const VaultKeys& keys)
    : key_(keys.key_)
{
}

QCoro::Task<QString> VaultCodec::seal(QString entryKey, QString plaintext) const
{
    const QByteArray message = plaintext.toUtf8();
    // Drawn anew for each seal, so equal plaintexts give different blobs. This call also
    // initialises libsodium, which the encryption below relies on.
    const QByteArray nonce = secureRandomBytes(vault_format::nonceLength);
    const QByteArray extra = associatedData(entryKey);
    // Allocated at full size because libsodium writes ciphertext and tag straight in behind the
    // header. An empty plaintext gives 25 + 0 + 16 = 41 bytes.
    QByteArray blob(headerLength + message.size() + vault_format::tagLength, '\0');
    blob[0] = vault_format::blobVersion;
    blob.replace(1, nonce.size(), nonce);
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(blob.data()) + headerLength, &sealedLength,
                                               bytes(message), static_cast<unsigned long long>(message.size()),
                                               bytes(extra), static_cast<unsigned long long>(extra.size()), nullptr,
                                               bytes(nonce), bytes(key_));
    co_return QString::fromLatin1(blob.toBase64());
}

QCoro::Task<QString> VaultCodec::open(QString entryKey, QString blob) const
{
    const QByteArray sealed = decodeBase64(blob);
    // The minimum of 41 bytes also keeps the message size computed below from going negative.
    if (sealed.size() < headerLength + vault_format::tagLength || sealed[0] != vault_format::blobVersion)
        throw VaultCryptoException(QStringLiteral("Unsupported blob format."));
    const QByteArray nonce = sealed.mid(1, vault_format::nonceLength);
    const QByteArray cipherAndTag = sealed.mid(headerLength);
    const QByteArray extra = associatedData(entryKey);
    QByteArray message(cipherAndTag.size() - vault_format::tagLength, '\0');
    unsigned long long messageLength = 0;
    // Opening draws no random bytes and may be the first use of libsodium in the process.
    ensureSodium();
    // A wrong key, another entry's key and altered bytes all fail the tag check alike, and no
    // plaintext is returned then.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(message.data()), &messageLength, nullptr,
                                                   bytes(cipherAndTag), static_cast<unsigned long long>(cipherAndTag.size()),
                                                   bytes(extra), static_cast<unsigned long long>(extra.size()),
                                                   bytes(nonce), bytes(key_))
        != 0)
        throw VaultCryptoException(QStringLiteral("Blob failed authentication."));
    co_return QString::fromUtf8(message);
}

}  // namespace fenro
