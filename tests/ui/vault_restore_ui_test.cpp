#include "ui/app/notice_center.h"
#include "fakes/fake_secure_storage.h"
#include "services/accounts/mail_accounts_service.h"
#include "services/platform/session_controller.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "services/vault/vault_sync_controller.h"
#include "integration/platform_users.h"
#include "main/fenro_application.h"
#include "support/mail_peers.h"
#include "support/run_task.h"
#include "quick_actions.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <memory>

namespace fenro {
namespace {

using namespace std::chrono_literals;
using test::clickNamed;
using test::findItem;
using test::runTask;
using test::typeInto;
using test::waitFor;

const QString password = QStringLiteral("correct horse battery");
const QString sender = QStringLiteral("grace.hopper@elsewhere.test");

// One installation of the application on this machine: its own secure
// storage, data folder and mail store, the real accounts service, and the
// test platform.
struct Profile {
    explicit Profile(const QString& platformUrl)
        : application(AppContainer::Builders{
              .secureStorage = [this] { return storage; },
              .openDatabaseStore = [this](SecureStore&) -> QCoro::Task<std::shared_ptr<MessageStore>> {
                  co_return std::shared_ptr<MessageStore>(store);
              },
              .mailAccounts = [](std::shared_ptr<SecureStore> secrets) -> std::shared_ptr<MailAccounts> {
                  return std::make_shared<MailAccountsService>(std::move(secrets));
              },
              .dataFolder = dataFolder.path(),
              .platformUrl = platformUrl,
          })
    {
    }

    QQuickWindow* start()
    {
        runTask(application.start());
        QQuickWindow* window = application.window();
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        window->resize(1200, 760);
        return window;
    }

    std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    QTemporaryDir dataFolder;
    FenroApplication application;
};

// Moving to a second device from the settings screen, with the user's own
// clicks: sign in, turn the vault on and note the phrase, then on a second
// profile sign in, turn sync on there too (which finds the vault and asks for
// its phrase), restore with the phrase and find the IMAP account of the first
// profile connected and synchronising against the test Dovecot.
class VaultRestoreUiTest : public testing::Test {
protected:
    void SetUp() override
    {
        platformUrl = qEnvironmentVariable("FENRO_TEST_PLATFORM_URL");
        peers = test::mailPeers();
        if (platformUrl.isEmpty() || !peers)
            FAIL() << "needs the platform and mail peers: run the tests with scripts/test";
        email = test::addPlatformUser(qEnvironmentVariable("FENRO_TEST_PLATFORM_BIN"),
                                      qEnvironmentVariable("FENRO_TEST_PLATFORM_DB"), password);
        // A mailbox of its own, empty at every run.
        mailbox = test::mailboxConfig(*peers, QStringLiteral("vault-ui-") + QUuid::createUuid().toString(QUuid::Id128).left(10));
    }

    // Puts a message from `sender` into the test mailbox's INBOX.
    void deliverToMailbox(const QString& subject)
    {
        const QString raw = QStringLiteral("From: Grace Hopper <%1>\r\nTo: %2\r\nSubject: %3\r\nMessage-ID: <%4@elsewhere.test>\r\n"
                                           "Date: Tue, 15 Dec 2026 09:00:00 +0000\r\n\r\nShall we meet?\r\n")
                                .arg(sender, mailbox.email, subject, QUuid::createUuid().toString(QUuid::WithoutBraces));
        ASSERT_TRUE(test::MailboxProbe(mailbox).append(raw.toUtf8()));
    }

    // Signs in through the account card's sign-in dialog.
    void signInFromSettings(Profile& profile, QQuickWindow* window)
    {
        ASSERT_TRUE(profile.application.router().go(QStringLiteral("/settings")));
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* button = findItem(window, QStringLiteral("signInButton"));
            return button && button->isVisible();
        }, 10s));
        clickNamed(window, QStringLiteral("signInButton"));
        ASSERT_TRUE(waitFor([&] { return test::popupOpened(window, QStringLiteral("signInDialog")); }));
        typeInto(window, QStringLiteral("signInEmail"), email);
        typeInto(window, QStringLiteral("signInPassword"), password);
        clickNamed(window, QStringLiteral("signInSubmit"));
        SessionController& session = *profile.application.container().session();
        ASSERT_TRUE(waitFor([&] { return session.isSignedIn(); }, 15s)) << session.errorMessage().toStdString();
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* row = findItem(window, QStringLiteral("signedIn"));
            QQuickItem* turnOn = findItem(window, QStringLiteral("vaultTurnOn"));
            return row && row->isVisible() && turnOn && turnOn->isEnabled();
        }));
    }

    QString platformUrl;
    std::optional<test::MailPeers> peers;
    QString email;
    ImapConfig mailbox;
};

TEST_F(VaultRestoreUiTest, RestoresTheMailboxOntoASecondProfileWhichThenSynchronises)
{
    QString phrase;
    {
        Profile first(platformUrl);
        QQuickWindow* window = first.start();
        ASSERT_NE(window, nullptr);
        runTask(first.application.container().mailController()->connectImap(mailbox));
        signInFromSettings(first, window);

        clickNamed(window, QStringLiteral("vaultTurnOn"));
        ASSERT_TRUE(waitFor([&] { return test::popupOpened(window, QStringLiteral("phraseDialog")); }, 15s));
        phrase = findItem(window, QStringLiteral("phraseText"))->property("text").toString();
        EXPECT_EQ(phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 12) << phrase.toStdString();

        // Neither a click beside it nor Escape loses the phrase.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::qWait(300);
        ASSERT_TRUE(test::popupVisible(window, QStringLiteral("phraseDialog")));
        clickNamed(window, QStringLiteral("phraseDone"));
        ASSERT_TRUE(waitFor([&] { return !test::popupVisible(window, QStringLiteral("phraseDialog")); }));
        QQuickItem* title = findItem(window, QStringLiteral("vaultTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(waitFor([&] { return title->property("title").toString() == "Multi-device sync is on"; }));
    }

    const QString subject = QStringLiteral("Lunch on Thursday ") + QString::number(QCoreApplication::applicationPid());
    deliverToMailbox(subject);
    // Servers date arrivals to the second, and mail of the very second an
    // account is connected counts as new: restore in a later second.
    const qint64 deliveredAt = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(waitFor([&] { return QDateTime::currentSecsSinceEpoch() > deliveredAt; }, 5s));

    Profile second(platformUrl);
    QQuickWindow* window = second.start();
    ASSERT_NE(window, nullptr);
    signInFromSettings(second, window);
    EXPECT_EQ(findItem(window, QStringLiteral("signature:") + mailbox.email), nullptr);

    // Turning sync on here finds the first profile's vault: instead of a new
    // phrase (which would have replaced it), the card asks for the phrase.
    clickNamed(window, QStringLiteral("vaultTurnOn"));
    ASSERT_TRUE(waitFor([&] { return test::popupOpened(window, QStringLiteral("restoreDialog")); }, 15s))
        << second.application.container().vaultSync()->errorText().toStdString();
    EXPECT_FALSE(test::popupVisible(window, QStringLiteral("phraseDialog")));
    typeInto(window, QStringLiteral("restorePhrase"), phrase);
    clickNamed(window, QStringLiteral("restoreConfirm"));

    NoticeCenter& notices = *second.application.scope().notices();
    ASSERT_TRUE(waitFor([&] { return notices.text() == "1 credential restored."; }, 20s))
        << second.application.container().vaultSync()->errorText().toStdString();
    EXPECT_EQ(second.storage->entries.value(QStringLiteral("imap_config_") + mailbox.email),
              QString::fromStdString(mailbox.toJson().dump()));
    // The settings list the restored mailbox without a restart.
    EXPECT_TRUE(waitFor([&] { return findItem(window, QStringLiteral("signature:") + mailbox.email) != nullptr; }));

    // "Sync now" fetches the message with the restored settings. It was in
    // the mailbox before the account was restored here, so it is the user's
    // mail, not a stranger's: it lands in the inbox, not in Screening.
    ASSERT_TRUE(second.application.router().go(QStringLiteral("/inbox")));
    ASSERT_TRUE(waitFor([&] { return findItem(window, QStringLiteral("syncNow")) != nullptr; }));
    clickNamed(window, QStringLiteral("syncNow"));
    const auto stored = [&] { return runTask(second.store->messagesIn(mailbox.email, vocabulary::folder::inbox)); };
    ASSERT_TRUE(waitFor([&] { return stored().size() == 1u; }, 30s)) << "the restored account did not synchronise";
    EXPECT_EQ(stored()[0].subject, subject);
    EXPECT_EQ(stored()[0].screeningState, vocabulary::screening::accepted);
    EXPECT_TRUE(waitFor([&] { return findItem(window, QStringLiteral("row:") + stored()[0].key()) != nullptr; }));
}

}  // namespace
}  // namespace fenro
