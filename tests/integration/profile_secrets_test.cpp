#include "core/native/keychain_secure_storage.h"
#include "core/native/profile_secure_storage.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_keys.h"
#include "store/contracts/message_store.h"
#include "store/sql/profile_message_store.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

const QString address = QStringLiteral("same@example.test");

// Runs against the throw-away gnome-keyring that scripts/test starts; the
// shared service name of each test is its own, never the application's.
struct ProfileSecretsTest : testing::Test {
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("FENRO_TEST_KEYRING"))
            GTEST_SKIP() << "No test keyring: run scripts/test, which starts one on a private session bus.";
        ASSERT_TRUE(first.isValid() && second.isValid());
    }

    std::shared_ptr<ProfileSecureStorage> storageOf(const QTemporaryDir& profile) const
    {
        return ProfileSecureStorage::forFolder(profile.path(), sharedServiceName);
    }

    QString sharedServiceName = QStringLiteral("Fenro tests shared ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QTemporaryDir first;
    QTemporaryDir second;
};

// What one profile connects and keys is its own, though the other profile
// holds the same address: each start reads back its own settings, and its
// own key opens its own database.
TEST_F(ProfileSecretsTest, TwoProfilesWithTheSameAddressKeepTheirOwnSettingsAndKey)
{
    for (const QTemporaryDir* profile : {&first, &second}) {
        SecureStore secrets(storageOf(*profile));
        runTask(secrets.write(secureKeys::imapConfig(address), profile->path()));
        auto store = runTask(openProfileMessageStore(secrets, profile->path()));
        runTask(store->registerAccount(address, QStringLiteral("imap_smtp")));
    }

    std::vector<QString> keys;
    for (const QTemporaryDir* profile : {&first, &second}) {
        SecureStore restarted(storageOf(*profile));
        EXPECT_EQ(runTask(restarted.read(secureKeys::imapConfig(address))), profile->path());
        auto store = runTask(openProfileMessageStore(restarted, profile->path()));
        EXPECT_EQ(runTask(store->accountIds()), std::vector<QString>{address});
        keys.push_back(runTask(restarted.databaseKey()));
    }
    EXPECT_NE(keys.at(0), keys.at(1));

    runTask(SecureStore(storageOf(second)).deleteKey(secureKeys::imapConfig(address)));
    EXPECT_EQ(runTask(SecureStore(storageOf(first)).read(secureKeys::imapConfig(address))), first.path());
}

// A profile from before profiles had identities finds its items under the
// shared name on its first start, and only then: what it deletes later stays
// deleted. The shared items stay for the other profiles of that time.
TEST_F(ProfileSecretsTest, AnExistingProfileTakesItsSharedItemsOverOnItsFirstStart)
{
    KeychainSecureStorage shared(sharedServiceName);
    runTask(shared.write(secureKeys::databaseKey, QStringLiteral("old key")));
    runTask(shared.write(secureKeys::imapConfig(address), QStringLiteral("old settings")));
    runTask(shared.write(secureKeys::platformToken, QStringLiteral("old token")));
    QFile database(profileDatabasePath(first.path()));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write("not empty");
    database.close();

    {
        SecureStore migrated(storageOf(first));
        EXPECT_EQ(runTask(migrated.storedDatabaseKey()), QStringLiteral("old key"));
        EXPECT_EQ(runTask(migrated.read(secureKeys::imapConfig(address))), QStringLiteral("old settings"));
        runTask(migrated.clearPlatformToken());
    }
    SecureStore restarted(storageOf(first));
    EXPECT_EQ(runTask(restarted.platformToken()), std::nullopt);
    EXPECT_EQ(runTask(restarted.read(secureKeys::imapConfig(address))), QStringLiteral("old settings"));
    EXPECT_EQ(runTask(shared.read(secureKeys::platformToken)), QStringLiteral("old token"));

    // A new profile has nothing to take over.
    EXPECT_EQ(runTask(SecureStore(storageOf(second)).storedDatabaseKey()), std::nullopt);
    for (const QString& key : {secureKeys::databaseKey, secureKeys::imapConfig(address), secureKeys::platformToken})
        runTask(shared.remove(key));
}

TEST_F(ProfileSecretsTest, TheIdentityIsKeptPrivateInTheProfileFolder)
{
    storageOf(first);
    QFile identity(QDir(first.path()).filePath(QStringLiteral("profile.id")));
    ASSERT_TRUE(identity.exists());
    EXPECT_EQ(identity.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

}  // namespace
}  // namespace fenro
