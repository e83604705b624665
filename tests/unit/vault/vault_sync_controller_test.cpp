#include "core/storage/secure_store.h"
#include "core/storage/secure_store_keys.h"
#include "fakes/fake_secure_storage.h"
#include "fakes/fake_vault_api.h"
#include "fakes/manual_clock.h"
#include "mail/sync/in_memory_message_store.h"
#include "services/vault/recovery_phrase.h"
#include "services/vault/vault_codec.h"
#include "services/vault/vault_keys.h"
#include "services/vault/vault_service.h"
#include "services/vault/vault_sync_controller.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::runTask;

const QString mismatch = QStringLiteral("That phrase doesn't match this account's vault.");

// One device: its secure storage, its local store and its vault controller,
// over a server vault that several devices may share.
struct Device {
    explicit Device(std::shared_ptr<test::FakeVaultApi> server)
        : server(std::move(server)),
          controller({.vault = std::make_shared<VaultService>(this->server, secrets),
                      .secrets = secrets,
                      .accountStore = [this]() -> QCoro::Task<std::shared_ptr<AccountStore>> {
                          co_return std::shared_ptr<AccountStore>(store);
                      },
                      .clock = clock})
    {
    }

    std::shared_ptr<test::FakeVaultApi> server;
    std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
    std::shared_ptr<SecureStore> secrets = std::make_shared<SecureStore>(storage);
    std::shared_ptr<InMemoryMessageStore> store = std::make_shared<InMemoryMessageStore>();
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    VaultSyncController controller;
};

// The plaintext of the server's entry `id`, opened with the device's key.
QString openEntry(Device& device, const QString& id)
{
    const QString key = device.storage->entries.value(secureKeys::vaultCredentialKey);
    const VaultCodec codec(VaultKeys::fromStoredKey(QByteArray::fromBase64(key.toLatin1())));
    for (const VaultEntry& entry : device.server->vault->entries) {
        if (entry.id == id)
            return runTask(codec.open(entry.id, entry.blob));
    }
    return {};
}

TEST(VaultSyncController, EnableBacksUpEveryStoredCredentialAndSkipsMissingOnes)
{
    Device device(std::make_shared<test::FakeVaultApi>());
    runTask(device.store->registerAccount("me@imap.test", "imap_smtp"));
    runTask(device.store->registerAccount("me@gmail.test", "gmail"));  // no refresh token stored
    runTask(device.store->registerAccount("me@outlook.test", "microsoft"));
    device.storage->entries.insert("imap_config_me@imap.test", R"({"host":"imap.test"})");
    device.storage->entries.insert("mail_oauth_me@outlook.test", "refresh-1");
    device.storage->entries.insert("ai_key_anthropic", "sk-ant-12345678");

    const std::optional<QString> phrase = runTask(device.controller.enable());

    ASSERT_TRUE(phrase);
    EXPECT_TRUE(RecoveryPhrase::isValid(*phrase));
    EXPECT_EQ(phrase->split(' ').size(), 12);
    EXPECT_EQ(device.controller.state(), (VaultSyncState{.enabled = true}));
    EXPECT_EQ(device.server->calls, QStringList({"fetchVault", "createVault", "putEntry imap_config_me@imap.test",
                                                 "putEntry mail_oauth_me@outlook.test", "putEntry ai_key_anthropic"}));
    EXPECT_EQ(openEntry(device, "imap_config_me@imap.test"),
              R"({"v":1,"kind":"imap_config","account":"me@imap.test","providerType":"imap_smtp","secret":"{\"host\":\"imap.test\"}"})");
    EXPECT_EQ(openEntry(device, "ai_key_anthropic"),
              R"({"v":1,"kind":"ai_key","account":"anthropic","providerType":"","secret":"sk-ant-12345678"})");
}

TEST(VaultSyncController, NothingReachesTheServerWhileTheVaultIsOff)
{
    Device device(std::make_shared<test::FakeVaultApi>());
    device.storage->entries.insert("ai_key_openai", "sk-openai-key-1234");
    device.storage->entries.insert("mail_oauth_me@gmail.test", "refresh-1");

    runTask(device.controller.backupAiKey("openai"));
    runTask(device.controller.backupAccount("me@gmail.test", "gmail"));
    runTask(device.controller.forgetAiKey("openai"));

    EXPECT_TRUE(device.server->calls.isEmpty());
}

TEST(VaultSyncController, RestoreOnASecondDeviceBringsBackSecretsAndAccounts)
{
    auto server = std::make_shared<test::FakeVaultApi>();
    Device first(server);
    runTask(first.store->registerAccount("me@imap.test", "imap_smtp"));
    runTask(first.store->registerAccount("me@gmail.test", "gmail"));
    first.storage->entries.insert("imap_config_me@imap.test", R"({"host":"imap.test"})");
    first.storage->entries.insert("mail_oauth_me@gmail.test", "refresh-1");
    first.storage->entries.insert("ai_key_openrouter", "sk-or-abcdefgh1234");
    const QString phrase = *runTask(first.controller.enable());

    Device second(server);
    const std::optional<VaultCount> restored = runTask(second.controller.restore("  " + phrase.toUpper().replace(' ', "\n ") + " "));

    EXPECT_EQ(restored, (VaultCount{.restored = 3}));
    EXPECT_EQ(second.controller.state(), (VaultSyncState{.enabled = true}));
    EXPECT_EQ(runTask(second.store->accountIds()), (std::vector<QString>{"me@imap.test", "me@gmail.test"}));
    EXPECT_EQ(runTask(second.store->providerTypeOf("me@imap.test")), "imap_smtp");
    // Restored here, the accounts count as connected now: their mail is no stranger's.
    EXPECT_EQ(runTask(second.store->connectedAt("me@imap.test")), second.clock->now());
    for (const QString key : {"imap_config_me@imap.test", "mail_oauth_me@gmail.test", "ai_key_openrouter", "vault_credential_key"})
        EXPECT_EQ(second.storage->entries.value(key), first.storage->entries.value(key)) << key.toStdString();
}

TEST(VaultSyncController, RestoreRefusesPhrasesThatDoNotOpenTheVault)
{
    const QString otherPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
    const struct {
        const char* name;
        bool serverHasVault;
        QString phrase;
    } cases[] = {
        {"no vault on the server", false, otherPhrase},
        {"the phrase of another vault", true, otherPhrase},
        {"not a recovery phrase", true, "apple river candle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = std::make_shared<test::FakeVaultApi>();
        if (c.serverHasVault) {
            Device owner(server);
            runTask(owner.controller.enable());
        }
        Device device(server);

        EXPECT_EQ(runTask(device.controller.restore(c.phrase)), std::nullopt);

        EXPECT_EQ(device.controller.state(), (VaultSyncState{.error = mismatch}));
        EXPECT_TRUE(device.storage->entries.isEmpty());
    }
}

// Entries the phrase cannot open (here two blobs the server swapped) are
// reported and skipped; the others are restored and sync is on.
TEST(VaultSyncController, EntriesThatCannotBeOpenedAreSkippedAndTheRestRestore)
{
    auto server = std::make_shared<test::FakeVaultApi>();
    Device first(server);
    first.storage->entries.insert("ai_key_openai", "sk-openai-key-1234");
    first.storage->entries.insert("ai_key_gemini", "gemini-key-123456");
    first.storage->entries.insert("ai_key_anthropic", "sk-ant-12345678");
    const QString phrase = *runTask(first.controller.enable());
    ASSERT_EQ(server->vault->entries.size(), 3u);
    std::swap(server->vault->entries[0].blob, server->vault->entries[1].blob);
    const QString intact = server->vault->entries[2].id;

    Device second(server);
    QSignalSpy notice(&second.controller, &VaultSyncController::restoreSucceeded);
    second.controller.requestRestore(phrase);
    ASSERT_TRUE(notice.count() == 1 || notice.wait(10000)) << second.controller.errorText().toStdString();

    EXPECT_EQ(notice.at(0).at(0).toString(), "1 credential restored. 2 could not be opened and were skipped.");
    EXPECT_EQ(second.controller.state(), (VaultSyncState{.enabled = true}));
    EXPECT_EQ(second.storage->entries.value(intact), first.storage->entries.value(intact));
    EXPECT_EQ(second.storage->entries.size(), 2) << "the intact secret and the vault key";
}

// A second device turning sync on must not replace the vault the first one
// filled: it is told to restore with the phrase, and the vault stays.
TEST(VaultSyncController, TurningSyncOnWhereAVaultExistsOffersRestoreAndKeepsIt)
{
    auto server = std::make_shared<test::FakeVaultApi>();
    Device first(server);
    first.storage->entries.insert("ai_key_openai", "sk-openai-key-1234");
    const QString phrase = *runTask(first.controller.enable());
    const VaultSnapshot before = *server->vault;

    Device second(server);
    QSignalSpy offered(&second.controller, &VaultSyncController::restoreOffered);
    EXPECT_EQ(runTask(second.controller.enable()), std::nullopt);

    EXPECT_EQ(offered.count(), 1);
    EXPECT_TRUE(second.controller.errorText().startsWith("This account already has a vault"));
    EXPECT_FALSE(second.controller.enabled());
    EXPECT_FALSE(second.storage->entries.contains(secureKeys::vaultCredentialKey));
    EXPECT_EQ(server->vault->kcv, before.kcv);
    EXPECT_EQ(server->vault->entries, before.entries);
    EXPECT_EQ(runTask(second.controller.restore(phrase)), (VaultCount{.restored = 1}));
}

TEST(VaultSyncController, FailedEnableReportsAndStaysOff)
{
    auto server = std::make_shared<test::FakeVaultApi>();
    server->failCreate = true;
    Device device(server);

    EXPECT_EQ(runTask(device.controller.enable()), std::nullopt);

    EXPECT_EQ(device.controller.state(), (VaultSyncState{.error = "Could not turn on sync: The platform is down."}));
    EXPECT_FALSE(device.storage->entries.contains(secureKeys::vaultCredentialKey));
}

TEST(VaultSyncController, DisableDeletesServerVaultAndLocalKey)
{
    auto server = std::make_shared<test::FakeVaultApi>();
    Device device(server);
    runTask(device.controller.enable());

    runTask(device.controller.disable());

    EXPECT_EQ(device.controller.state(), VaultSyncState{});
    EXPECT_EQ(server->vault, std::nullopt);
    EXPECT_FALSE(device.storage->entries.contains(secureKeys::vaultCredentialKey));
    runTask(device.controller.load());
    EXPECT_FALSE(device.controller.enabled());
}

TEST(VaultSyncController, CardTextsFollowSyncAndSignIn)
{
    auto server = std::make_shared<test::FakeVaultApi>();
    Device device(server);
    EXPECT_EQ(device.controller.title(), "Multi-device sync is off");
    EXPECT_TRUE(device.controller.subtitle(false).startsWith("Sign in first"));
    EXPECT_TRUE(device.controller.subtitle(true).startsWith("Back up your mailbox connections"));

    runTask(device.controller.enable());

    EXPECT_EQ(device.controller.title(), "Multi-device sync is on");
    EXPECT_EQ(device.controller.subtitle(false), device.controller.subtitle(true));
    EXPECT_TRUE(device.controller.subtitle(false).startsWith("Mailbox connections and AI keys are backed up"));
}

TEST(VaultSyncController, RestoredMessageCountsCredentialsAndSkippedEntries)
{
    EXPECT_EQ(VaultSyncController::restoredMessage({0, 0}), "0 credentials restored.");
    EXPECT_EQ(VaultSyncController::restoredMessage({1, 0}), "1 credential restored.");
    EXPECT_EQ(VaultSyncController::restoredMessage({3, 0}), "3 credentials restored.");
    EXPECT_EQ(VaultSyncController::restoredMessage({2, 1}), "2 credentials restored. 1 could not be opened and was skipped.");
}

}  // namespace
}  // namespace fenro
