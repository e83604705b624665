/*
 * Creates a profile database with its key in one fake secure storage, then starts the application
 * on the same folder with a second, empty storage. The window must show the missing-key notice and
 * write no new key until the start-over button is clicked; after that the container must report a
 * store that is not in memory, and a key must be present.
 */
#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/manual_clock.h"
#include "main/fenro_application.h"
#include "quick_actions.h"
#include "store/contracts/message_store.h"
#include "store/sql/profile_message_store.h"
#include "support/run_task.h"

#include <QQmlProperty>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::clickNamed;
using test::findShownItem;
using test::runTask;
using test::waitFor;

// A profile whose database is there while its key has gone from the keyring:
// the person reads what is missing and chooses; nothing is replaced unasked.
TEST(DatabaseKeyMissingUi, SaysWhatIsMissingAndStartsOverOnlyOnTheClick)
{
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    {
        // The store and the only storage holding its key both end with this block, while the
        // database stays in the profile folder.
        SecureStore lost(std::make_shared<test::FakeSecureStorage>());
        auto store = runTask(openProfileMessageStore(lost, profile.path()));
        runTask(store->registerAccount(QStringLiteral("ann@example.test"), QStringLiteral("imap_smtp")));
    }
    // The test keeps this pointer so that it can look for the key in the entries before and after
    // the click.
    auto storage = std::make_shared<test::FakeSecureStorage>();
    auto clock = std::make_shared<test::ManualClock>();
    FenroApplication application{AppContainer::Builders{
        .secureStorage = [storage] { return storage; },
        .openDatabaseStore = [folder = profile.path()](SecureStore& secureStore) {
            return openProfileMessageStore(secureStore, folder);
        },
        .clock = clock,
        .timers = clock,
        .dataFolder = profile.path(),
    }};
    runTask(application.start());
    QQuickWindow* window = application.window();
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));

    ASSERT_TRUE(waitFor([&] { return findShownItem(window, QStringLiteral("databaseKeyMissingNotice")) != nullptr; }));
    const QString text =
        QQmlProperty::read(findShownItem(window, QStringLiteral("databaseKeyMissingText")), "text").toString();
    EXPECT_TRUE(text.contains(QStringLiteral("its key is missing"))) << text.toStdString();
    EXPECT_NE(findShownItem(window, QStringLiteral("keyMissingRestore")), nullptr);
    // A key here would mean that one had been created before the person chose.
    EXPECT_FALSE(storage->entries.contains(QStringLiteral("db_encryption_key")));

    clickNamed(window, QStringLiteral("keyMissingStartOver"));

    EXPECT_TRUE(waitFor([&] { return findShownItem(window, QStringLiteral("databaseKeyMissingNotice")) == nullptr; }));
    EXPECT_FALSE(application.container().databaseKeyMissing());
    // Awaited first, so that the store has been opened when the next two checks ask about its kind
    // and its key.
    runTask(application.container().messageStore());
    EXPECT_EQ(application.container().messageStoreInMemory(), false);
    EXPECT_TRUE(storage->entries.contains(QStringLiteral("db_encryption_key")));
}

}  // namespace
}  // namespace fenro
