/*
 * Runs complete application containers against the shared test platform to check sign-in, rule
 * pushing, compose actions and the vault that carries credentials between installations. A Profile
 * stands for one installation, with its own fake secure storage, fake mail accounts and data
 * folder; two profiles signed in as the same user meet only through the platform. Much of the work
 * happens in the background, so the tests poll with waitUntil or listen with QSignalSpy. The vault
 * tests follow one path: the first profile enables sync and gets a phrase, and the second uses
 * that phrase to restore.
 */
#include "core/storage/secure_store_keys.h"
#include "fakes/fake_mail_accounts.h"
#include "fakes/fake_secure_storage.h"
#include "services/platform/platform_api.h"
#include "services/platform/session_controller.h"
#include "store/contracts/message_store.h"
#include "mail/controller/mail_controller.h"
#include "services/vault/vault_api.h"
#include "services/vault/vault_sync_controller.h"
#include "integration/platform_users.h"
#include "main/app_container.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace fenro {
namespace {

using test::runTask;

const QString password = QStringLiteral("correct horse battery");

// Runs the event loop until `done` holds, for at most ten seconds.
bool waitUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return done();
}

// One installation of the application: its own secure storage, data folder
// and in-memory mail store, against the shared test platform.
struct Profile {
    explicit Profile(const QString& platformUrl)
        : container({.secureStorage = [this] { return storage; },
                     .mailAccounts = [this](std::shared_ptr<SecureStore>) { return accounts; },
                     .dataFolder = dataFolder.path(),
                     .platformUrl = platformUrl})
    {
    }

    // Waits until the stored sign-in has been looked at, so callers see a settled status. After
    // ten seconds it returns the controller even if that is still loading.
    SessionController& session()
    {
        SessionController& controller = *container.session();
        waitUntil([&] { return !controller.isLoading(); });
        return controller;
    }

    // A failed ASSERT ends this helper and marks the test as failed, but does not by itself leave
    // the test that called it.
    void signIn(const QString& email)
    {
        runTask(session().signIn(SessionController::deviceName, email, password));
        ASSERT_TRUE(session().isSignedIn()) << session().errorMessage().toStdString();
    }

    std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
    std::shared_ptr<test::FakeMailAccounts> accounts = std::make_shared<test::FakeMailAccounts>();
    QTemporaryDir dataFolder;
    // Declared last on purpose: its constructor reads the data folder's path and its factories
    // reach the other members through `this`. They must exist before it and outlive it, so keep
    // the order.
    AppContainer container;
};

class SessionVaultPlatformTest : public testing::Test {
protected:
    void SetUp() override
    {
        platformUrl = qEnvironmentVariable("FENRO_TEST_PLATFORM_URL");
        if (platformUrl.isEmpty())
            GTEST_SKIP() << "FENRO_TEST_PLATFORM_URL is not set (start the tests with scripts/test)";
        email = test::addPlatformUser(qEnvironmentVariable("FENRO_TEST_PLATFORM_BIN"),
                                      qEnvironmentVariable("FENRO_TEST_PLATFORM_DB"), password);
    }

    // The user's sender rules as the platform lists them.
    nlohmann::json senderRules(Profile& profile)
    {
        // Asks the platform directly with the profile's token, so the profile must be signed in. A
        // failed request gives JSON null, which differs from the empty array of a user without
        // rules.
        httplib::Client client(platformUrl.toStdString());
        const auto answer = client.Get("/api/v1/sender-rules",
                                       {{"Authorization", "Bearer " + profile.container.platformApi()->token()->toStdString()}});
        if (!answer || answer->status != 200)
            return nullptr;
        return nlohmann::json::parse(answer->body).at("data");
    }

    QString platformUrl;
    QString email;
};

TEST_F(SessionVaultPlatformTest, SignInRefusesAWrongPasswordAndRestoresAtTheNextStart)
{
    Profile profile(platformUrl);
    EXPECT_EQ(profile.session().status(), SessionController::Status::signedOut);

    runTask(profile.session().signIn(SessionController::deviceName, email, "wrong password"));
    EXPECT_EQ(profile.session().status(), SessionController::Status::failed);
    EXPECT_NE(profile.session().errorMessage(), "");
    EXPECT_FALSE(profile.storage->entries.contains(secureKeys::platformToken));

    profile.signIn(email);
    EXPECT_EQ(profile.session().accountEmail(), email);
    EXPECT_EQ(profile.session().accountName(), "Test User");
    EXPECT_TRUE(profile.storage->entries.contains(secureKeys::platformToken));

    // Shares nothing with the first container but the secure storage and the address, so the
    // stored token is what signs it in without a password.
    AppContainer restarted({.secureStorage = [&] { return profile.storage; }, .platformUrl = platformUrl});
    SessionController& session = *restarted.session();
    ASSERT_TRUE(waitUntil([&] { return !session.isLoading(); }));
    EXPECT_EQ(session.status(), SessionController::Status::signedIn);
    EXPECT_EQ(session.accountEmail(), email);
}

TEST_F(SessionVaultPlatformTest, TokenRefusedAtStartIsDeletedAndSignsOut)
{
    Profile profile(platformUrl);
    // Put in place before the first session() call, so the session finds it when it starts.
    profile.storage->entries.insert(secureKeys::platformToken, "a-token-the-platform-never-issued");

    // A token the platform refuses is dropped and ends in `signedOut` without a message. An
    // unreachable platform, by contrast, gives `failed` and keeps the token.
    EXPECT_EQ(profile.session().status(), SessionController::Status::signedOut);
    EXPECT_EQ(profile.session().errorMessage(), "");
    EXPECT_FALSE(profile.storage->entries.contains(secureKeys::platformToken));
}

TEST_F(SessionVaultPlatformTest, DecisionsArePushedOnlyWhileSignedIn)
{
    Profile profile(platformUrl);
    profile.signIn(email);
    auto mail = profile.container.mailController();
    auto store = runTask(profile.container.messageStore());
    runTask(store->registerAccount("me@example.test", "imap_smtp"));
    const StoredMessage first{.accountId = "me@example.test", .remoteId = "1", .fromAddress = "News@Letters.test"};
    const StoredMessage second{.accountId = "me@example.test", .remoteId = "2", .fromAddress = "quiet@private.test"};
    runTask(store->upsertMessage(first));
    runTask(store->upsertMessage(second));

    runTask(mail->decide(first, false, false));
    const nlohmann::json pushed = {{"account_ref", "me@example.test"}, {"rule_type", "address"},
                                   {"normalized_value", "news@letters.test"}, {"action", "block"}};
    // Looks for one rule by its four identifying fields and ignores others, so additional members
    // in the answer do no harm. A null from senderRules counts as not found, which lets waitUntil
    // try again.
    auto holds = [&](const nlohmann::json& rule) {
        const nlohmann::json rules = senderRules(profile);
        if (!rules.is_array())
            return false;
        for (const auto& stored : rules) {
            if (stored.value("normalized_value", "") == rule["normalized_value"] && stored.value("action", "") == rule["action"]
                && stored.value("rule_type", "") == rule["rule_type"] && stored.value("account_ref", "") == rule["account_ref"])
                return true;
        }
        return false;
    };
    // The decision returns before the push need have arrived, so the platform is polled.
    EXPECT_TRUE(waitUntil([&] { return holds(pushed); })) << senderRules(profile).dump();

    runTask(profile.session().signOut());
    runTask(mail->decide(second, true, true));
    // Lets pending events run while still signed out, so a push wrongly started by the decision
    // would get its chance before the check.
    test::drainEvents();
    // Reading the rules takes a token, hence the new sign-in. It must not have sent the decision
    // made in between.
    profile.signIn(email);
    EXPECT_FALSE(holds({{"account_ref", "me@example.test"}, {"rule_type", "domain"}, {"normalized_value", "private.test"},
                        {"action", "accept"}}));
}

TEST_F(SessionVaultPlatformTest, ComposeActionsAreKeptPerUser)
{
    Profile profile(platformUrl);
    profile.signIn(email);
    // The container's shared client: signing in through the session has already given it the
    // token, so no separate login is needed.
    PlatformApi& api = *profile.container.platformApi();

    runTask(api.createComposeAction("Make it shorter.", "Shorter"));
    const std::vector<PlatformApi::Json> actions = runTask(api.composeActions());

    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].at("name"), "Shorter");
    EXPECT_EQ(actions[0].at("instruction"), "Make it shorter.");
}

TEST_F(SessionVaultPlatformTest, VaultMovesCredentialsToASecondProfile)
{
    Profile first(platformUrl);
    first.signIn(email);
    first.storage->entries.insert("mail_oauth_me@gmail.test", "refresh-token-1");
    first.storage->entries.insert("ai_key_openai", "sk-openai-key-1234");
    runTask(runTask(first.container.messageStore())->registerAccount("me@gmail.test", "gmail"));
    VaultSyncController& vault = *first.container.vaultSync();
    // Enabling yields the phrase that opens the vault elsewhere. An empty result means it failed,
    // with the reason in errorText().
    const std::optional<QString> phrase = runTask(vault.enable());
    ASSERT_TRUE(phrase) << vault.errorText().toStdString();

    // Connecting an account backs its settings up without being asked.
    first.storage->entries.insert("imap_config_me@imap.test", R"({"email":"me@imap.test"})");
    runTask(first.container.mailController()->connectImap({.email = "me@imap.test", .imapHost = "imap.test"}));
    // The two credentials present when sync was enabled plus the new IMAP settings make three. The
    // backup runs in the background, so the platform is asked until it has all of them.
    ASSERT_TRUE(waitUntil([&] { return runTask(first.container.vaultApi()->fetchVault())->entries.size() == 3; }));

    Profile second(platformUrl);
    second.signIn(email);
    VaultSyncController& restoring = *second.container.vaultSync();
    // Fetched before the restore, to show below that the restore puts a new controller in place of
    // this one.
    auto before = second.container.mailController();
    // The spy has to be attached before the restore is requested, since it records only signals
    // emitted from then on.
    QSignalSpy restoredNotice(&restoring, &VaultSyncController::restoreSucceeded);
    restoring.requestRestore(*phrase);
    ASSERT_TRUE(restoredNotice.wait(10000)) << restoring.errorText().toStdString();

    EXPECT_EQ(restoredNotice.at(0).at(0).toString(), "3 credentials restored.");
    EXPECT_TRUE(restoring.enabled());
    for (const QString key : {"mail_oauth_me@gmail.test", "ai_key_openai", "imap_config_me@imap.test"})
        EXPECT_EQ(second.storage->entries.value(key), first.storage->entries.value(key)) << key.toStdString();
    auto rebuilt = second.container.mailController();
    EXPECT_NE(rebuilt, before);
    runTask(rebuilt->ensureRestored());
    // The second profile registered neither account itself; both follow from the restored mail
    // credentials, while the AI key adds none.
    EXPECT_EQ(rebuilt->state().accounts, (std::vector<QString>{"me@gmail.test", "me@imap.test"}));
}

TEST_F(SessionVaultPlatformTest, RestoreRefusesAWrongPhraseAndSkipsATamperedBlob)
{
    Profile first(platformUrl);
    first.signIn(email);
    first.storage->entries.insert("ai_key_gemini", "gemini-key-123456");
    const QString phrase = *runTask(first.container.vaultSync()->enable());

    Profile second(platformUrl);
    second.signIn(email);
    VaultSyncController& restoring = *second.container.vaultSync();
    // A wrong phrase gives no count at all and a message of its own, so it cannot be mistaken for
    // a restore that found nothing.
    EXPECT_EQ(runTask(restoring.restore("legal winner thank year wave sausage worth useful legal winner thank yellow")),
              std::nullopt);
    EXPECT_EQ(restoring.errorText(), "That phrase doesn't match this account's vault.");

    // A blob moved to another entry id no longer authenticates: that entry
    // is skipped and reported, the intact one is restored.
    const auto snapshot = runTask(first.container.vaultApi()->fetchVault());
    // Stores the Gemini entry's blob under the OpenAI id as well. The vault then has two entries,
    // one intact and one whose blob belongs to another id, hence "1 credential restored" and 1
    // skipped.
    runTask(first.container.vaultApi()->putEntry("ai_key_openai", snapshot->entries.at(0).blob));
    // Attached after the refused attempt, so the first recorded notice belongs to the restore with
    // the right phrase.
    QSignalSpy notice(&restoring, &VaultSyncController::restoreSucceeded);
    restoring.requestRestore(phrase);
    ASSERT_TRUE(notice.wait(10000)) << restoring.errorText().toStdString();
    EXPECT_EQ(notice.at(0).at(0).toString(), "1 credential restored. 1 could not be opened and was skipped.");
    EXPECT_EQ(second.storage->entries.value("ai_key_gemini"), "gemini-key-123456");
    // A skipped entry must leave nothing in storage, or an unusable key would look like a
    // configured one.
    EXPECT_FALSE(second.storage->entries.contains("ai_key_openai"));
    EXPECT_TRUE(restoring.enabled());
}

// Turning sync on on a second device finds the first device's vault: the
// platform keeps it, and the device is asked for the phrase instead.
TEST_F(SessionVaultPlatformTest, SyncTurnedOnOnASecondDeviceOffersRestoreAndKeepsTheVault)
{
    Profile first(platformUrl);
    first.signIn(email);
    first.storage->entries.insert("ai_key_gemini", "gemini-key-123456");
    const QString phrase = *runTask(first.container.vaultSync()->enable());
    const auto before = runTask(first.container.vaultApi()->fetchVault());

    Profile second(platformUrl);
    second.signIn(email);
    VaultSyncController& vault = *second.container.vaultSync();
    QSignalSpy offered(&vault, &VaultSyncController::restoreOffered);
    // No phrase comes back because no new vault was made; the offer to restore and the error text
    // take its place.
    EXPECT_EQ(runTask(vault.enable()), std::nullopt);

    EXPECT_EQ(offered.count(), 1);
    EXPECT_TRUE(vault.errorText().startsWith("This account already has a vault")) << vault.errorText().toStdString();
    // Read through the first profile, so the comparison shows that the key check value and the
    // entries it relies on are unchanged.
    const auto after = runTask(first.container.vaultApi()->fetchVault());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->kcv, before->kcv);
    EXPECT_EQ(after->entries, before->entries);
    // The refused enable does not stand in the way of a restore: the first device's phrase still
    // opens the vault and brings its single entry over.
    EXPECT_EQ(runTask(vault.restore(phrase)), (VaultCount{.restored = 1}));
    EXPECT_EQ(second.storage->entries.value("ai_key_gemini"), "gemini-key-123456");
}

}  // namespace
}  // namespace fenro
