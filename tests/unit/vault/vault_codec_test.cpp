#include "services/vault/vault_codec.h"
#include "services/vault/vault_crypto_exception.h"
#include "services/vault/vault_keys.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

class VaultCodecTest : public testing::Test {
protected:
    VaultKeys keys = VaultKeys::fromStoredKey(QByteArray(32, '\x42'));
    VaultCodec codec{keys};

    QString seal(const QString& entryKey, const QString& plaintext) { return runTask(codec.seal(entryKey, plaintext)); }
    QString open(const QString& entryKey, const QString& blob) { return runTask(codec.open(entryKey, blob)); }

    // The message of the VaultCryptoException that opening raises.
    QString openFailure(const QString& entryKey, const QString& blob)
    {
        try {
            open(entryKey, blob);
        } catch (const VaultCryptoException& error) {
            return error.message();
        }
        return QStringLiteral("(opened)");
    }
};

TEST_F(VaultCodecTest, SealsToTheBlobLayoutAndOpensAgain)
{
    const QString plaintext = QStringLiteral("refresh-token ✓");
    const QString blob = seal("mail_oauth_ada@example.com", plaintext);
    const QByteArray bytes = QByteArray::fromBase64(blob.toLatin1());
    EXPECT_EQ(bytes.size(), 1 + 24 + plaintext.toUtf8().size() + 16);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(open("mail_oauth_ada@example.com", blob), plaintext);
}

TEST_F(VaultCodecTest, EverySealUsesAFreshNonce)
{
    const QString first = seal("ai_key_openai", "sk-secret");
    const QString second = seal("ai_key_openai", "sk-secret");
    EXPECT_NE(first, second);
    EXPECT_NE(QByteArray::fromBase64(first.toLatin1()).mid(1, 24), QByteArray::fromBase64(second.toLatin1()).mid(1, 24));
    EXPECT_EQ(open("ai_key_openai", first), "sk-secret");
    EXPECT_EQ(open("ai_key_openai", second), "sk-secret");
}

TEST_F(VaultCodecTest, ABlobOpensOnlyUnderItsEntryKeyAndItsVaultKey)
{
    const QString blob = seal("imap_config_ada@example.com", "{}");
    EXPECT_EQ(openFailure("imap_config_bob@example.com", blob), "Blob failed authentication.");
    const VaultCodec otherVault(VaultKeys::fromStoredKey(QByteArray(32, '\x43')));
    EXPECT_THROW(runTask(otherVault.open("imap_config_ada@example.com", blob)), VaultCryptoException);
}

TEST_F(VaultCodecTest, AnyChangedByteFailsAuthentication)
{
    const QByteArray bytes = QByteArray::fromBase64(seal("k", "payload").toLatin1());
    const struct {
        const char* part;
        int offset;
    } flips[] = {{"nonce", 1}, {"nonce end", 24}, {"ciphertext", 25}, {"tag", static_cast<int>(bytes.size()) - 1}};
    for (const auto& flip : flips) {
        SCOPED_TRACE(flip.part);
        QByteArray tampered = bytes;
        tampered[flip.offset] = static_cast<char>(tampered[flip.offset] ^ 0x01);
        EXPECT_EQ(openFailure("k", QString::fromLatin1(tampered.toBase64())), "Blob failed authentication.");
    }
}

TEST_F(VaultCodecTest, MalformedBlobs)
{
    const QByteArray nonce(24, '\x07');
    const struct {
        const char* name;
        QString blob;
        const char* message;
    } cases[] = {
        {"not base64", "not*base64", "Blob is not base64."},
        {"40 bytes", QString::fromLatin1(QByteArray(40, '\x01').toBase64()), "Unsupported blob format."},
        {"version 2", QString::fromLatin1((QByteArray(1, '\x02') + nonce + QByteArray(16, '\0')).toBase64()),
         "Unsupported blob format."},
        {"41 bytes, wrong tag", QString::fromLatin1((QByteArray(1, '\x01') + nonce + QByteArray(16, '\0')).toBase64()),
         "Blob failed authentication."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(openFailure("k", test.blob), test.message);
    }
}

TEST_F(VaultCodecTest, TheEmptyTextSealsToFortyOneBytes)
{
    const QString blob = seal("k", QString());
    EXPECT_EQ(QByteArray::fromBase64(blob.toLatin1()).size(), 41);
    EXPECT_EQ(open("k", blob), QString());
}

TEST(VaultCryptoExceptionText, HasItsPrefix)
{
    EXPECT_STREQ(VaultCryptoException("Blob is not base64.").what(), "VaultCryptoException: Blob is not base64.");
}

}  // namespace
}  // namespace fenro
