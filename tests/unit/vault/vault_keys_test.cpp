#include "services/vault/recovery_phrase.h"
#include "services/vault/vault_codec.h"
#include "services/vault/vault_crypto_exception.h"
#include "services/vault/vault_keys.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

const QString phrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");

QByteArray keyOf(const QString& text)
{
    return runTask(runTask(VaultKeys::fromPhrase(text)).credentialKeyBytes());
}

TEST(RecoveryPhrase, GeneratesTwelveValidLowerCaseWords)
{
    const QString first = RecoveryPhrase::generate();
    EXPECT_EQ(first.split(' ').size(), 12);
    EXPECT_EQ(first, RecoveryPhrase::normalize(first));
    EXPECT_TRUE(RecoveryPhrase::isValid(first));
    EXPECT_NE(first, RecoveryPhrase::generate());
}

TEST(RecoveryPhrase, NormalisesBlanksLineBreaksAndCapitals)
{
    const QString messy = QStringLiteral("  Legal winner  thank\nyear\twave sausage WORTH useful legal winner thank yellow \r\n");
    EXPECT_EQ(RecoveryPhrase::normalize(messy), phrase);
    EXPECT_TRUE(RecoveryPhrase::isValid(messy));
    EXPECT_EQ(keyOf(messy), keyOf(phrase));
}

TEST(RecoveryPhrase, AChangedWordFailsTheChecksum)
{
    QString changed = phrase;
    changed.replace("yellow", "yard");
    EXPECT_FALSE(RecoveryPhrase::isValid(changed));
    EXPECT_FALSE(RecoveryPhrase::isValid("not a phrase at all"));
    try {
        runTask(VaultKeys::fromPhrase(changed));
        FAIL() << "an invalid phrase derived a key";
    } catch (const VaultCryptoException& error) {
        EXPECT_EQ(error.message(), "Not a valid recovery phrase.");
    }
}

TEST(VaultKeys, DerivesTheCredentialKeyFromTheSeed)
{
    // HKDF-SHA-256 over the BIP-39 seed (empty passphrase), info "fenro/vault/v1/credentials",
    // computed independently with Python's hmac module.
    EXPECT_EQ(keyOf(phrase).toHex(), "dc836e0302bf182e877825be439b2a2f29b0cabf728eaa0bf58ae37b6b5420ce");
    // Any valid length is accepted.
    EXPECT_EQ(keyOf("zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo vote").size(), 32);
}

TEST(VaultKeys, KcvVerifiesOnlyUnderItsOwnKey)
{
    const VaultKeys keys = runTask(VaultKeys::fromPhrase(phrase));
    const VaultKeys other = runTask(VaultKeys::fromPhrase(RecoveryPhrase::generate()));
    const QString kcv = runTask(keys.makeKcv());
    EXPECT_TRUE(runTask(keys.verifiesKcv(kcv)));
    EXPECT_TRUE(runTask(VaultKeys::fromStoredKey(runTask(keys.credentialKeyBytes())).verifiesKcv(kcv)));
    EXPECT_FALSE(runTask(other.verifiesKcv(kcv)));
    EXPECT_FALSE(runTask(keys.verifiesKcv("garbage")));
}

TEST(VaultKeys, KcvIsTheMarkerSealedUnderTheKcvEntry)
{
    const VaultKeys keys = VaultKeys::fromStoredKey(QByteArray(32, '\x11'));
    const QString opened = runTask(VaultCodec(keys).open("__kcv__", runTask(keys.makeKcv())));
    EXPECT_EQ(opened, "fenro-vault-kcv-v1");
    // Another sealed text under the same entry is not a key check value.
    EXPECT_FALSE(runTask(keys.verifiesKcv(runTask(VaultCodec(keys).seal("__kcv__", "something else")))));
}

}  // namespace
}  // namespace fenro
