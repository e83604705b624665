/*
 * Checks what happens when a profile's database exists but its key is gone from secure storage.
 * SetUp writes a real database under one storage and keeps its bytes; the tests then open the same
 * folder with an empty storage. Opening must neither create a key nor touch the file, and the
 * application falls back to memory until it is told to start over. A file of zero bytes counts as
 * new.
 */
#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "main/app_container.h"
#include "store/contracts/message_store.h"
#include "store/sql/profile_message_store.h"
#include "mail/sync/in_memory_message_store.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

// Returns an empty array when the file can't be opened, which is why SetUp insists on content
// before a test compares against it.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A profile whose database was written under a key that the secure store
// has since lost.
struct DatabaseKeyMissingTest : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(profile.isValid());
        // The storage that receives the key belongs to this local store and goes away with it,
        // which is how the key gets lost.
        SecureStore original(std::make_shared<test::FakeSecureStorage>());
        auto store = runTask(openProfileMessageStore(original, profile.path()));
        runTask(store->registerAccount(QStringLiteral("ann@example.test"), QStringLiteral("imap_smtp")));
        // Lets go of the store before the file is read, so the bytes kept are those left after it
        // has closed.
        store.reset();
        written = contentOf(databasePath());
        ASSERT_FALSE(written.isEmpty());
    }

    QString databasePath() const { return profileDatabasePath(profile.path()); }

    // The test keeps its own pointer to the storage, so it can see which entries the container
    // writes. The folder is copied into the lambda.
    AppContainer::Builders buildersWithout(std::shared_ptr<test::FakeSecureStorage> storage)
    {
        return {.secureStorage = [storage] { return storage; },
                .openDatabaseStore = [folder = profile.path()](SecureStore& secureStore) {
                    return openProfileMessageStore(secureStore, folder);
                },
                .dataFolder = profile.path()};
    }

    QTemporaryDir profile;
    QByteArray written;
};

TEST_F(DatabaseKeyMissingTest, MakesNoNewKeyAndLeavesTheDatabaseAsItWas)
{
    auto storage = std::make_shared<test::FakeSecureStorage>();
    SecureStore withoutKey(storage);

    EXPECT_THROW(runTask(openProfileMessageStore(withoutKey, profile.path())), DatabaseKeyMissing);

    // A new key could not read the old data and would make the missing key look present, so none
    // may be stored.
    EXPECT_TRUE(storage->entries.isEmpty());
    EXPECT_EQ(contentOf(databasePath()), written);
}

TEST_F(DatabaseKeyMissingTest, TheApplicationSaysSoAndStartsOverOnlyWhenAsked)
{
    auto storage = std::make_shared<test::FakeSecureStorage>();
    AppContainer container(buildersWithout(storage));

    // The lost key does not surface as an exception here: the container hands out a store in
    // memory and reports the reason separately.
    auto store = runTask(container.messageStore());
    EXPECT_NE(dynamic_cast<InMemoryMessageStore*>(store.get()), nullptr);
    EXPECT_TRUE(container.databaseKeyMissing());
    EXPECT_EQ(container.messageStoreInMemory(), true);
    EXPECT_TRUE(storage->entries.isEmpty());
    EXPECT_EQ(contentOf(databasePath()), written);

    container.startOverWithNewDatabase();

    EXPECT_FALSE(container.databaseKeyMissing());
    // The store has to be requested again after starting over; the one obtained earlier is still
    // the one in memory.
    auto fresh = runTask(container.messageStore());
    EXPECT_EQ(dynamic_cast<InMemoryMessageStore*>(fresh.get()), nullptr);
    EXPECT_EQ(container.messageStoreInMemory(), false);
    EXPECT_TRUE(runTask(fresh->accountIds()).empty());
    EXPECT_EQ(storage->entries.value(QStringLiteral("db_encryption_key")).size(), 44);
    // The unreadable database is kept beside the new one, unchanged.
    const QStringList setAside = QDir(profile.path()).entryList({QStringLiteral("mail.db.without-key-*")});
    // The name ends in a varying part, so the file is found by pattern. Exactly one match means
    // the old database was set aside once.
    ASSERT_EQ(setAside.size(), 1);
    EXPECT_EQ(contentOf(QDir(profile.path()).filePath(setAside.front())), written);
}

TEST_F(DatabaseKeyMissingTest, AnEmptyDatabaseFileIsANewDatabase)
{
    // With no bytes in the file there is nothing a lost key could make unreadable, so opening goes
    // ahead and stores a new key instead of throwing.
    QFile::resize(databasePath(), 0);
    auto storage = std::make_shared<test::FakeSecureStorage>();
    SecureStore withoutKey(storage);

    auto store = runTask(openProfileMessageStore(withoutKey, profile.path()));
    EXPECT_TRUE(runTask(store->accountIds()).empty());
    EXPECT_TRUE(storage->entries.contains(QStringLiteral("db_encryption_key")));
}

}  // namespace
}  // namespace fenro
