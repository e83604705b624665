/*
 * Checks how AppContainer chooses, shares and discards the application's services, and the
 * AsyncOnce and LazyEntry helpers that build a value on first read. The tests pass in builders
 * that count, wait or throw, then compare the returned pointers to see whether an instance was
 * shared or built anew. Some use the production builders with only the credential store replaced,
 * so a real database file is created in a temporary folder.
 */
#include "core/storage/secure_store.h"
#include "fakes/fake_mail_accounts.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/manual_clock.h"
#include "services/accounts/mail_accounts_service.h"
#include "store/sql/sql_message_store.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "main/app_container.h"
#include "services/container/lazy_entry.h"
#include "support/run_task.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace fenro {
namespace {

using test::runTask;

// A database store stand-in that only opens when the test releases it.
struct HeldOpener {
    int calls = 0;
    QTimer release;
    // Kept here so that a test can check by pointer that the container hands out this very store.
    std::shared_ptr<MessageStore> store = std::make_shared<InMemoryMessageStore>();

    // The builder captures this, so the opener must be declared before the container and outlive
    // it.
    AppContainer::Builders builders()
    {
        release.setSingleShot(true);
        return {.openDatabaseStore = [this](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
            // Counted before the wait, so a second opening would show even while the first is
            // still held.
            ++calls;
            co_await qCoro(&release, &QTimer::timeout);
            co_return std::shared_ptr<MessageStore>(store);
        }};
    }
};

TEST(AppContainer, ConcurrentFirstReadsShareOneStoreBuiltOnce)
{
    HeldOpener opener;
    AppContainer container(opener.builders());

    auto readTwiceAtOnce = [&]() -> QCoro::Task<std::pair<std::shared_ptr<MessageStore>, std::shared_ptr<MessageStore>>> {
        // QCoro tasks start running when called, so both reads are under way before the timer is
        // started. Awaiting the first before asking for the second would not test concurrent
        // reads.
        auto first = container.messageStore();
        auto second = container.messageStore();
        opener.release.start(0);
        auto a = co_await std::move(first);
        auto b = co_await std::move(second);
        co_return std::pair{a, b};
    };
    const auto [a, b] = runTask(readTwiceAtOnce());

    EXPECT_EQ(opener.calls, 1);
    EXPECT_EQ(a, opener.store);
    EXPECT_EQ(a, b);
    EXPECT_EQ(runTask(container.messageStore()), a);
}

TEST(AppContainer, ReportsWhichStoreItChoseToListenersBeforeAndAfterTheChoice)
{
    for (const bool databaseOpens : {true, false}) {
        AppContainer container({.openDatabaseStore = [&](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
            if (!databaseOpens)
                throw std::runtime_error("secure storage locked");
            // Also an in-memory type, yet it is reported as the database store: the answer depends
            // on whether the opener succeeded, not on the type it returned.
            co_return std::make_shared<InMemoryMessageStore>();
        }});
        std::vector<bool> early;
        // Registered before any store exists, so it is called once the choice is made; the later
        // listener is told the choice already made.
        container.whenMessageStoreChosen([&](bool inMemory) { early.push_back(inMemory); });
        EXPECT_EQ(container.messageStoreInMemory(), std::nullopt);

        runTask(container.messageStore());
        std::vector<bool> late;
        container.whenMessageStoreChosen([&](bool inMemory) { late.push_back(inMemory); });

        EXPECT_EQ(container.messageStoreInMemory(), !databaseOpens);
        EXPECT_EQ(early, std::vector<bool>{!databaseOpens});
        EXPECT_EQ(late, std::vector<bool>{!databaseOpens});
    }
}

TEST(AppContainer, FallsBackToMemoryWhenTheDatabaseCannotBePrepared)
{
    int calls = 0;
    AppContainer container({.openDatabaseStore = [&](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
        ++calls;
        throw std::runtime_error("secure storage locked");
        // Never reached, but it makes the lambda a coroutine. The exception is then raised when
        // the task is awaited, as with a real opener, and not by the call itself.
        co_return std::shared_ptr<MessageStore>{};
    }});

    auto store = runTask(container.messageStore());
    EXPECT_NE(dynamic_cast<InMemoryMessageStore*>(store.get()), nullptr);
    // The choice holds for the whole process: a later read neither retries nor switches.
    EXPECT_EQ(runTask(container.messageStore()), store);
    EXPECT_EQ(calls, 1);
}

TEST(AppContainer, WithoutADatabaseTheStoreIsInMemory)
{
    AppContainer container;
    auto store = runTask(container.messageStore());
    EXPECT_NE(dynamic_cast<InMemoryMessageStore*>(store.get()), nullptr);
}

TEST(AppContainer, TheMailControllerIsSharedAndIsRebuiltFreshAfterADiscard)
{
    auto clock = std::make_shared<test::ManualClock>();
    auto accounts = std::make_shared<test::FakeMailAccounts>();
    // One manual clock gives both the time and the timers, so advancing it would fire the
    // controller's scheduler.
    AppContainer container({.mailAccounts = [&](std::shared_ptr<SecureStore>) { return std::shared_ptr<MailAccounts>(accounts); },
                            .clock = clock,
                            .timers = clock});
    // Registered before the controller restores its state, so that there is an account to
    // synchronise and the scheduler starts.
    runTask(runTask(container.messageStore())->registerAccount("me@x.test", "imap_smtp"));

    // Holding this pointer keeps the old controller alive after the discard, so its scheduler can
    // still be asked.
    auto controller = container.mailController();
    EXPECT_EQ(container.mailController(), controller);
    runTask(controller->ensureRestored());
    ASSERT_TRUE(controller->schedulerRunning());

    container.discardMailController();
    EXPECT_FALSE(controller->schedulerRunning());
    // Ten minutes would span two of the scheduler's default periods of 300 s, so a timer left
    // running would show up as an account lookup.
    clock->advance(std::chrono::minutes(10));
    EXPECT_TRUE(accounts->lookups.isEmpty());

    auto fresh = container.mailController();
    EXPECT_NE(fresh, controller);
    EXPECT_EQ(fresh->state(), MailState{});
}

TEST(AppContainer, WithoutAnAccountsServiceServerCallsFailButLocalWorkGoesOn)
{
    AppContainer container;
    EXPECT_THROW(container.mailAccounts(), std::runtime_error);

    auto controller = container.mailController();
    // The missing service throws when asked for directly, but the controller catches that and puts
    // the message into its state, so this call returns normally.
    runTask(controller->connectImap({.email = "me@x.test"}));
    EXPECT_EQ(controller->state().error, "Could not connect: No mail accounts service is available.");
}

// The running application's container, on a fake credential store.
AppContainer productionContainer(std::shared_ptr<test::FakeSecureStorage> storage)
{
    auto builders = AppContainer::productionBuilders();
    // Only the credential store is replaced; everything else is built as in the running
    // application.
    builders.secureStorage = [storage] { return storage; };
    return AppContainer(builders);
}

TEST(AppContainer, ProductionStoreIsTheEncryptedDatabaseKeyedFromTheSecureStore)
{
    QTemporaryDir dataHome;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // On Linux QStandardPaths derives the data folder from this variable. It must be set before
    // the container opens its store, or the database would land in the user's own data folder.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    auto storage = std::make_shared<test::FakeSecureStorage>();
    {
        // The inner scope ends the store and the container before the variable is put back and the
        // temporary folder is deleted.
        AppContainer container = productionContainer(storage);
        auto store = runTask(container.messageStore());
        ASSERT_NE(dynamic_cast<SqlMessageStore*>(store.get()), nullptr);
        EXPECT_EQ(container.secureStore(), container.secureStore());
        runTask(store->registerAccount(QStringLiteral("me@example.com"), QStringLiteral("gmail")));
        EXPECT_EQ(storage->entries.value(QStringLiteral("db_encryption_key")).size(), 44);
        EXPECT_TRUE(QFile::exists(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                  + QStringLiteral("/mail.db")));
    }
    qputenv("XDG_DATA_HOME", previous);
}

TEST(AppContainer, AnotherDataFolderIsAnotherProfileServedByTheAccountsService)
{
    // Declared first, so it is removed only after the container that keeps its database there is
    // gone.
    QTemporaryDir profile;
    auto storage = std::make_shared<test::FakeSecureStorage>();
    auto builders = AppContainer::productionBuilders(profile.path());
    builders.secureStorage = [storage] { return storage; };
    AppContainer container(builders);

    runTask(runTask(container.messageStore())->registerAccount(QStringLiteral("me@example.com"), QStringLiteral("imap_smtp")));
    // The database lies directly in the folder given, with no application subfolder.
    EXPECT_TRUE(QFile::exists(profile.filePath(QStringLiteral("mail.db"))));
    EXPECT_NE(dynamic_cast<MailAccountsService*>(container.mailAccounts().get()), nullptr);
    EXPECT_EQ(container.mailAccounts(), container.mailAccounts());
}

TEST(AppContainer, UnreadableDatabaseKeyMeansTheInMemoryStore)
{
    auto storage = std::make_shared<test::FakeSecureStorage>();
    // Without its key the database cannot be opened, which leads to the same fallback as an opener
    // that throws.
    storage->failReads = true;
    AppContainer container = productionContainer(storage);
    auto store = runTask(container.messageStore());
    EXPECT_NE(dynamic_cast<InMemoryMessageStore*>(store.get()), nullptr);
}

TEST(AsyncOnce, FailedBuildReachesEveryWaiterAndTheNextReadRetries)
{
    QTimer release;
    release.setSingleShot(true);
    int builds = 0;
    AsyncOnce<int> entry([&]() -> QCoro::Task<std::shared_ptr<int>> {
        // Copied before the wait, because the shared counter may have moved on by the time the
        // coroutine resumes.
        const int attempt = ++builds;
        co_await qCoro(&release, &QTimer::timeout);
        if (attempt == 1)
            throw std::runtime_error("first build fails");
        co_return std::make_shared<int>(attempt);
    });

    auto bothFail = [&]() -> QCoro::Task<int> {
        // Both reads must join the same build. If the second started its own, that would be
        // attempt 2, which succeeds, and only one failure would be counted.
        auto first = entry.get();
        auto second = entry.get();
        release.start(0);
        int failures = 0;
        // Each read has its own try block, so the first exception does not keep the second from
        // being awaited.
        for (auto* read : {&first, &second}) {
            try {
                co_await std::move(*read);
            } catch (const std::runtime_error&) {
                ++failures;
            }
        }
        co_return failures;
    };
    EXPECT_EQ(runTask(bothFail()), 2);

    // Starting the timer first is fine: it fires only once runTask runs the event loop, and by
    // then the build is waiting for it.
    release.start(0);
    EXPECT_EQ(*runTask(entry.get()), 2);
    EXPECT_EQ(builds, 2);
}

TEST(LazyEntry, BuildsOnFirstReadAndSharesTheInstance)
{
    int builds = 0;
    LazyEntry<QString> entry([&] {
        ++builds;
        return std::make_shared<QString>("service");
    });
    // Creating the entry does not call the factory; only get() does.
    EXPECT_FALSE(entry.isBuilt());
    EXPECT_EQ(entry.get(), entry.get());
    EXPECT_EQ(builds, 1);
}

TEST(LazyEntry, DiscardRunsTheDisposalStepAndTheNextReadBuildsAFreshInstance)
{
    std::vector<int> disposed;
    int builds = 0;
    {
        // Each instance holds its build number, so the list tells which instances were disposed
        // and in what order. The list is declared outside this scope because the entry's
        // destructor still writes to it.
        LazyEntry<int> entry([&] { return std::make_shared<int>(++builds); },
                             [&](int& instance) { disposed.push_back(instance); });
        auto first = entry.get();
        entry.discard();
        EXPECT_EQ(disposed, std::vector<int>{1});

        auto second = entry.get();
        // The first instance is still held here, so the new one cannot reuse its address and the
        // comparison is meaningful.
        EXPECT_NE(first, second);
        EXPECT_EQ(*second, 2);
        entry.discard();
        entry.discard();  // nothing built: nothing to dispose
        EXPECT_EQ(disposed, (std::vector<int>{1, 2}));
        // Builds a third instance and leaves it undiscarded, for the destructor to dispose.
        entry.get();
    }
    // Tearing down the container disposes what is still alive.
    EXPECT_EQ(disposed, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace fenro
