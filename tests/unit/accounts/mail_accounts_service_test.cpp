/*
 * Checks how MailAccountsService picks a provider from the account type and how it fails when it
 * cannot serve the account. IMAP accounts get a provider that reads its settings from the secure
 * store, and other types are passed to an optional OAuth callback. Building an IMAP provider
 * succeeds even without settings; the error appears once an operation runs.
 */
#include "parsers/format_exception.h"
#include "core/storage/secure_store.h"
#include "fakes/fake_mail_provider.h"
#include "fakes/fake_secure_storage.h"
#include "services/accounts/mail_accounts_service.h"
#include "mail/imap/imap_smtp_provider.h"
#include "mail/provider/provider_errors.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

struct MailAccountsServiceTest : testing::Test {
    // Declared before secureStore, whose initialiser uses it. Tests write entries here directly
    // and the service sees them through the store.
    std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
    std::shared_ptr<SecureStore> secureStore = std::make_shared<SecureStore>(storage);
};

TEST_F(MailAccountsServiceTest, ImapAccountsGetAnImapProviderAndEveryOtherTypeTheOAuthSide)
{
    QStringList asked;
    auto oauth = std::make_shared<test::FakeMailProvider>();
    MailAccountsService service(secureStore, [&](QString accountId, QString type) -> std::shared_ptr<MailProvider> {
        asked << accountId + QLatin1Char(' ') + type;
        return oauth;
    });

    EXPECT_NE(dynamic_cast<ImapSmtpProvider*>(service.providerFor("me@x.test", "imap_smtp").get()), nullptr);
    EXPECT_EQ(service.providerFor("g@x.test", "gmail"), oauth);
    EXPECT_EQ(service.providerFor("m@x.test", "microsoft"), oauth);
    EXPECT_EQ(service.providerFor("n@x.test", ""), oauth);
    EXPECT_EQ(asked, (QStringList{"g@x.test gmail", "m@x.test microsoft", "n@x.test "}));
}

TEST_F(MailAccountsServiceTest, WithoutTheOAuthSideGmailAndMicrosoftFailClearly)
{
    MailAccountsService service(secureStore);
    for (const QString type : {"gmail", "microsoft", ""}) {
        try {
            service.providerFor("g@x.test", type);
            // Reached only if nothing was thrown. ADD_FAILURE does not stop the test, so the
            // remaining types are still tried.
            ADD_FAILURE() << "a provider was built for type " << type.toStdString();
        } catch (const GoogleAuthException& error) {
            EXPECT_EQ(error.text(), "GoogleAuthException: Gmail and Microsoft 365 accounts are not available in this build.");
        }
    }
}

TEST_F(MailAccountsServiceTest, AnImapAccountWithoutStoredSettingsFailsEveryOperationBeforeConnecting)
{
    MailAccountsService service(secureStore);
    // This call must succeed although nothing is stored for the address; the missing settings are
    // reported by the operations below.
    auto provider = service.providerFor("gone@x.test", "imap_smtp");
    const QString expected = "GoogleAuthException: No stored IMAP settings for gone@x.test. Reconnect the account.";

    // Arguments are named: g++ 12 may destroy a braced temporary of an
    // awaited expression twice.
    const SyncCursorData cursor;
    const DraftMessage draft;
    // Each entry starts its operation only when called. The lambdas are coroutines that use their
    // captures by reference, so the vector, the provider and the arguments must stay alive until
    // runTask returns, which they do as locals of the test.
    const std::vector<std::function<QCoro::Task<>()>> operations = {
        [&]() -> QCoro::Task<> { co_await provider->synchronize(cursor); },
        [&]() -> QCoro::Task<> { co_await provider->fetchMessage("1"); },
        [&]() -> QCoro::Task<> { co_await provider->markRead("1", true); },
        [&]() -> QCoro::Task<> { co_await provider->setStarred("1", true); },
        [&]() -> QCoro::Task<> { co_await provider->deleteMessage("1"); },
        [&]() -> QCoro::Task<> { co_await provider->markSpam("1"); },
        [&]() -> QCoro::Task<> { co_await provider->downloadAttachment("1", "2"); },
        [&]() -> QCoro::Task<> { co_await provider->send(draft); },
    };
    for (std::size_t i = 0; i < operations.size(); ++i) {
        try {
            runTask(operations[i]());
            ADD_FAILURE() << "operation " << i << " did not fail";
        } catch (const GoogleAuthException& error) {
            EXPECT_EQ(error.text(), expected) << "operation " << i;
        }
    }
}

TEST_F(MailAccountsServiceTest, StoredSettingsThatAreNotJsonFailInsteadOfConnectingSomewhere)
{
    // Settings are stored under "imap_config_" followed by the account address. An entry that
    // exists but cannot be parsed gives a FormatException, unlike a missing one, which asks the
    // user to reconnect.
    storage->entries.insert("imap_config_me@x.test", "{not json");
    MailAccountsService service(secureStore);
    EXPECT_THROW(runTask(service.providerFor("me@x.test", "imap_smtp")->synchronize({})), FormatException);
}

}  // namespace
}  // namespace fenro
