/*
 * Runs MailAccountsService against a live mail server and checks what connecting an account leaves
 * in secret storage. The service writes through a SecureStore into a fake whose map the tests read
 * and clear directly, bypassing the service. A refused login must leave that map empty, while an
 * accepted one must leave a single JSON entry from which a provider can later synchronise.
 */
#include "core/storage/secure_store.h"
#include "fakes/fake_secure_storage.h"
#include "services/accounts/mail_accounts_service.h"
#include "mail/provider/mail_provider.h"
#include "mail/provider/provider_errors.h"
#include "support/mail_peers.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

// Connecting accounts against the test Dovecot, with the secrets kept in a map.
class MailAccountsServiceImapTest : public testing::Test {
protected:
    void SetUp() override
    {
        peers_ = test::mailPeers();
        // Skipping here returns from SetUp and keeps the test body from running, so the
        // dereference of peers_ below needs no further check.
        if (!peers_)
            GTEST_SKIP() << "The mail test peers are not running (start the tests with scripts/test).";
        const QString test = QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
        // Test name plus process id keeps tests and parallel runs out of each other's mailboxes.
        settings_ = test::mailboxConfig(*peers_, "accounts-" + test.toLower() + "-" + QString::number(QCoreApplication::applicationPid()));
    }

    // A missing entry comes back as an empty string, not as an error.
    QString stored() const { return storage_->entries.value("imap_config_" + settings_.email); }

    std::optional<test::MailPeers> peers_;
    ImapConfig settings_;
    // Must stay declared before service_, whose initialiser copies this pointer.
    std::shared_ptr<test::FakeSecureStorage> storage_ = std::make_shared<test::FakeSecureStorage>();
    MailAccountsService service_{std::make_shared<SecureStore>(storage_)};
};

TEST_F(MailAccountsServiceImapTest, AWrongPasswordStoresNothingAndReturnsNoAccount)
{
    ImapConfig wrong = settings_;
    wrong.password = "not-the-password";
    EXPECT_ANY_THROW(runTask(service_.connectImap(wrong)));
    // Checks the whole map, so a leftover under another key fails too.
    EXPECT_TRUE(storage_->entries.isEmpty());
}

TEST_F(MailAccountsServiceImapTest, ConnectingStoresTheSettingsThatTheProviderThenReadsAfresh)
{
    const ConnectedAccount account = runTask(service_.connectImap(settings_));
    EXPECT_EQ(account, (ConnectedAccount{.accountId = settings_.email, .providerType = "imap_smtp"}));
    EXPECT_EQ(stored(), QString::fromStdString(settings_.toJson().dump()));

    ASSERT_TRUE(test::MailboxProbe(settings_).append("From: a@example.com\r\nSubject: hi\r\n\r\nhello\r\n"));
    auto provider = service_.providerFor(settings_.email, "imap_smtp");
    // Id 1 relies on the mailbox holding just the message appended above.
    EXPECT_EQ(runTask(provider->synchronize({})).changedIds, (std::vector<QString>{"1"}));

    // Connecting the same address again replaces the stored settings.
    ImapConfig again = settings_;
    again.smtpHost = QStringLiteral("127.0.0.1");
    runTask(service_.connectImap(again));
    EXPECT_EQ(stored(), QString::fromStdString(again.toJson().dump()));
    // Still one entry, because the key depends on the address alone.
    EXPECT_EQ(storage_->entries.size(), 1);

    // Settings deleted behind the service's back fail the next connection;
    // an open connection is kept until it fails or the account is forgotten.
    storage_->entries.clear();
    try {
        runTask(service_.providerFor(settings_.email, "imap_smtp")->synchronize({}));
        // Reached when nothing was thrown; an exception of another type escapes the catch and also
        // fails the test.
        ADD_FAILURE() << "synchronised without settings";
    } catch (const GoogleAuthException& error) {
        EXPECT_EQ(error.text(), "GoogleAuthException: No stored IMAP settings for " + settings_.email + ". Reconnect the account.");
    }
}

}  // namespace
}  // namespace fenro
