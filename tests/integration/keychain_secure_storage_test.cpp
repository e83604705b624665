/*
 * These tests write to a real keyring through KeychainSecureStorage, directly or under a
 * SecureStore, and check what comes back. Calls that return tasks go through runTask, which hands
 * back the finished result, so each step sees the effect of the one before. Reads are made through
 * the same object, through a second one, or through readUnlockedSecret, which shows whether an
 * entry really reached the keyring under the expected service and key.
 */
#include "core/native/keychain_secure_storage.h"
#include "core/native/secret_service_reader.h"
#include "core/storage/secure_store.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QUuid>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

// Runs against the throw-away gnome-keyring that scripts/test starts on its
// private session bus; each test uses a service name of its own.
struct KeychainSecureStorageTest : testing::Test {
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so without the variable no test
        // touches a keyring.
        if (qEnvironmentVariableIsEmpty("FENRO_TEST_KEYRING"))
            GTEST_SKIP() << "No test keyring: run scripts/test, which starts one on a private session bus.";
    }

    // GoogleTest builds a new fixture for each test, so this initialiser gives a new UUID each
    // time. The tests leave entries behind, and the checks that start by expecting std::nullopt
    // would fail if a name were used twice.
    QString serviceName = QStringLiteral("Fenro tests ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(KeychainSecureStorageTest, WritesReplacesReadsAndDeletes)
{
    KeychainSecureStorage storage(serviceName);
    const QString key = QStringLiteral("mail_oauth_me@example.com");

    EXPECT_EQ(runTask(storage.read(key)), std::nullopt);
    runTask(storage.write(key, QStringLiteral("first")));
    // The second write goes to the same key and must overwrite it; the non-ASCII letters show that
    // the text encoding survives the round trip.
    runTask(storage.write(key, QStringLiteral("second ünïcode")));
    EXPECT_EQ(runTask(storage.read(key)), QStringLiteral("second ünïcode"));

    runTask(storage.remove(key));
    EXPECT_EQ(runTask(storage.read(key)), std::nullopt);
    runTask(storage.remove(key));  // a missing key is no error
}

TEST_F(KeychainSecureStorageTest, DatabaseKeySurvivesANewStoreObject)
{
    // The temporary SecureStore is gone after this statement, so the second store can only learn
    // the key from the keyring.
    const QString key = runTask(SecureStore(std::make_shared<KeychainSecureStorage>(serviceName)).databaseKey());
    EXPECT_EQ(key.size(), 44);

    SecureStore reopened(std::make_shared<KeychainSecureStorage>(serviceName));
    EXPECT_EQ(runTask(reopened.databaseKey()), key);
    // The key is also an ordinary entry under this name; renaming the entry would cut existing
    // stores off from their key.
    EXPECT_EQ(runTask(reopened.read(QStringLiteral("db_encryption_key"))), key);
}

// What QtKeychain wrote is read back over our own encrypted session with the
// Secret Service, without QtKeychain.
TEST_F(KeychainSecureStorageTest, ReadsStraightFromTheSecretServiceWhatQtKeychainWrote)
{
    KeychainSecureStorage storage(serviceName);
    const QString key = QStringLiteral("db_encryption_key");
    EXPECT_EQ(runTask(readUnlockedSecret(serviceName, key)), std::nullopt);

    for (const QString& value : {QStringLiteral("first"), QStringLiteral("second ünïcode ✓ with a longer text")}) {
        runTask(storage.write(key, value));
        EXPECT_EQ(runTask(readUnlockedSecret(serviceName, key)), value);
    }
    // Each of these two lookups matches the stored entry in one half only, first the key and then
    // the service, so a search that ignored either half would return a value here.
    EXPECT_EQ(runTask(readUnlockedSecret(serviceName + QStringLiteral(" other"), key)), std::nullopt);
    EXPECT_EQ(runTask(readUnlockedSecret(serviceName, QStringLiteral("platform_token"))), std::nullopt);
}

TEST_F(KeychainSecureStorageTest, ServicesDoNotSeeEachOthersEntries)
{
    KeychainSecureStorage mine(serviceName);
    // One service name is a prefix of the other, so matching by prefix would show up as a leak
    // between them.
    KeychainSecureStorage other(serviceName + QStringLiteral(" other"));
    runTask(mine.write(QStringLiteral("platform_token"), QStringLiteral("mine")));
    EXPECT_EQ(runTask(other.read(QStringLiteral("platform_token"))), std::nullopt);
}

}  // namespace
}  // namespace fenro
