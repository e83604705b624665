// Connecting a mailbox that already holds mail, end to end against the
// Dovecot peer: the mail that was there is the user's inbox, not a queue of
// strangers to screen; a stranger who writes afterwards waits in Screening.
#include "core/async/clock.h"
#include "core/db/app_database.h"
#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "mail/controller/mail_controller.h"
#include "services/accounts/mail_accounts_service.h"
#include "store/sql/sql_message_store.h"
#include "support/mail_peers.h"
#include "support/message_store_fixtures.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

QByteArray fromStranger(int index)
{
    return QStringLiteral("From: Sender %1 <sender%1@example.com>\r\nTo: me@fenro.test\r\nSubject: Hello %1\r\n"
                          "Message-ID: <connect-%1@example.com>\r\n\r\nBody %1\r\n")
        .arg(index)
        .toUtf8();
}

TEST(ScreeningFromConnect, AnExistingMailboxFillsTheInboxAndOnlyLaterStrangersWait)
{
    const auto peers = test::mailPeers();
    if (!peers)
        GTEST_FAIL() << "Needs the mail peers (run scripts/test).";
    // The process id in the name gives each test process a mailbox of its own, so mail left by an
    // earlier run does not upset the exact counts below.
    const ImapConfig config = test::mailboxConfig(
        *peers, QStringLiteral("connect-existing-") + QString::number(QCoreApplication::applicationPid()));
    constexpr int existing = 2000;
    std::vector<QByteArray> mailbox;
    for (int index = 0; index < existing; ++index)
        mailbox.push_back(fromStranger(index));
    ASSERT_TRUE(test::MailboxProbe(config).appendAll(mailbox));
    // Servers date arrivals to the second: connect in a later second than the
    // last arrival.
    const qint64 filledAt = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > filledAt; }));

    QTemporaryDir folder;
    auto store = std::make_shared<SqlMessageStore>(
        AppDatabase::openFile(folder.filePath(QStringLiteral("mail.db")), test::testDatabaseKey));
    // Secrets stay in a fake storage in memory, while the message store is a real encrypted
    // database file in the temporary folder.
    auto secureStore = std::make_shared<SecureStore>(std::make_shared<test::FakeSecureStorage>());
    auto clock = std::make_shared<SystemClock>();
    auto controller = std::make_shared<MailController>(MailController::Services{
        .messageStore = [store]() -> QCoro::Task<std::shared_ptr<MessageStore>> {
            co_return std::shared_ptr<MessageStore>(store);
        },
        .mailAccounts = [secureStore] { return std::make_shared<MailAccountsService>(secureStore); },
        .clock = clock,
        .timers = clock,
        .showNewMail = [](NewMailNotice) {},
    });

    runTask(controller->connectImap(config), std::chrono::minutes(3));
    // Connecting may leave part of the mailbox unfetched. Syncing goes on until no older mail is
    // reported; before that, the totals below would not cover all 2000 messages.
    while (controller->state().olderMail)
        runTask(controller->sync(), std::chrono::minutes(3));
    ASSERT_EQ(controller->state().error, std::nullopt);
    // All 2000 senders are unknown to the user, yet none waits in Screening: their mail was there
    // before the connection.
    EXPECT_EQ(controller->state().screeningCount(), 0);
    ASSERT_EQ(controller->state().counts.size(), 1u);
    EXPECT_EQ(controller->state().counts.front().inboxTotal, existing);
    EXPECT_EQ(controller->state().unreadCount(), existing);

    // The same wait as before connecting, now on the other side: the stranger's mail must carry a
    // later second than the connection, or the dates would not show which came first.
    const qint64 connectedAt = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > connectedAt; }));
    // The mailbox was filled with indexes 0 to 1999, so index 2000 is a sender and a Message-ID
    // not seen before.
    ASSERT_TRUE(test::MailboxProbe(config).append(fromStranger(existing)));
    runTask(controller->sync(), std::chrono::minutes(1));
    EXPECT_EQ(controller->state().screeningCount(), 1);
    // The inbox stays at 2000 while Screening rises to 1: the new message is held back, not
    // counted in both places.
    EXPECT_EQ(controller->state().counts.front().inboxTotal, existing);
    controller->dispose();
}

}  // namespace
}  // namespace fenro
