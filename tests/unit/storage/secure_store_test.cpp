/*
 * Tests the store for keys and tokens on top of a fake secure storage whose reads and writes can
 * be made to fail. The fixture keeps a pointer to the same fake the store uses, so a test can set
 * a failure before a call and inspect the saved entries after it. The main concern is the database
 * key, which is created at first request, must be saved before it is handed out, and stays the
 * same from then on.
 */
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_keys.h"
#include "fakes/fake_secure_storage.h"
#include "support/run_task.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

struct SecureStoreTest : testing::Test {
    // Has to come before the store, whose initialiser uses it; members are initialised in the
    // order of declaration.
    std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
    SecureStore store{storage};
};

TEST_F(SecureStoreTest, DatabaseKeyIsCreatedOnceAsPaddedBase64UrlOf32Bytes)
{
    const QString key = runTask(store.databaseKey());

    // 32 bytes are 256 bits. At 6 bits per character that takes 43 characters, and one "=" fills
    // the last group of four.
    static const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]{43}=$"));
    EXPECT_TRUE(base64Url.match(key).hasMatch()) << key.toStdString();
    EXPECT_EQ(QByteArray::fromBase64(key.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
    EXPECT_EQ(storage->entries.value(QStringLiteral("db_encryption_key")), key);
    EXPECT_EQ(runTask(store.databaseKey()), key);
    // A store on separate storage makes a different key, so the key is not a fixed value.
    EXPECT_NE(runTask(SecureStore(std::make_shared<test::FakeSecureStorage>()).databaseKey()), key);
}

TEST_F(SecureStoreTest, DatabaseKeyThatCannotBeStoredIsNeverReturned)
{
    // A key that was returned but not saved would be lost at the next start, and data encrypted
    // with it could not be read again.
    storage->failWrites = true;
    EXPECT_THROW(runTask(store.databaseKey()), SecureStorageError);
    EXPECT_TRUE(storage->entries.isEmpty());

    // The same store object recovers once writing works. The comparison with the saved entry also
    // rules out that the key from the failed try is returned from memory without being saved.
    storage->failWrites = false;
    const QString key = runTask(store.databaseKey());
    EXPECT_EQ(storage->entries.value(QStringLiteral("db_encryption_key")), key);
}

TEST_F(SecureStoreTest, StorageErrorsReachTheCallerUnchanged)
{
    // A failed read must not be taken for a missing key, since that would lead to a new key in
    // place of the existing one.
    storage->failReads = true;
    try {
        runTask(store.databaseKey());
        FAIL() << "a locked store must fail";
    } catch (const SecureStorageError& error) {
        EXPECT_STREQ(error.what(), "The keyring is locked.");
    }
    EXPECT_THROW(runTask(store.platformToken()), SecureStorageError);
}

TEST_F(SecureStoreTest, PlatformTokenIsGoneAfterClearing)
{
    runTask(store.savePlatformToken(QStringLiteral("token-1")));
    EXPECT_EQ(runTask(store.platformToken()), QStringLiteral("token-1"));
    runTask(store.clearPlatformToken());
    EXPECT_EQ(runTask(store.platformToken()), std::nullopt);
    runTask(store.clearPlatformToken());  // deleting a missing key is no error
}

TEST_F(SecureStoreTest, AccountKeysDifferOnlyInTheirSuffix)
{
    runTask(store.write(secureKeys::mailOauth(QStringLiteral("a@example.com")), QStringLiteral("refresh-a")));
    runTask(store.write(secureKeys::mailOauth(QStringLiteral("b@example.com")), QStringLiteral("refresh-b")));
    // Deletes by the literal text instead of the helper, so the test also fails if the helper
    // builds another name. The second account's token must survive.
    runTask(store.deleteKey(QStringLiteral("mail_oauth_a@example.com")));

    EXPECT_EQ(runTask(store.mailOauthToken(QStringLiteral("a@example.com"))), std::nullopt);
    EXPECT_EQ(runTask(store.mailOauthToken(QStringLiteral("b@example.com"))), QStringLiteral("refresh-b"));
}

TEST(SecureStoreKeys, EveryKeyHasItsStoredText)
{
    // The texts are written out because they are the names under which values are already stored:
    // a changed name would leave earlier values unfound, even if the code still agreed with
    // itself.
    const std::vector<std::pair<QString, const char*>> keys{
        {secureKeys::platformToken, "platform_token"},
        {secureKeys::databaseKey, "db_encryption_key"},
        {secureKeys::mailOauth(QStringLiteral("me@example.com")), "mail_oauth_me@example.com"},
        {secureKeys::imapConfig(QStringLiteral("me@example.com")), "imap_config_me@example.com"},
        {secureKeys::vaultCredentialKey, "vault_credential_key"},
        {secureKeys::aiMode, "ai_mode"},
        {secureKeys::aiProvider, "ai_provider"},
        {secureKeys::aiKey(QStringLiteral("openai")), "ai_key_openai"},
        {secureKeys::aiLocalUrl, "ai_local_url"},
        {secureKeys::aiLocalModel, "ai_local_model"},
    };
    for (const auto& [key, text] : keys)
        EXPECT_EQ(key, QString::fromLatin1(text));
}

}  // namespace
}  // namespace fenro
