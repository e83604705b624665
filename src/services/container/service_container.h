#pragma once

#include "core/async/async_once.h"
#include "services/container/lazy_entry.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fenro {

class Clock;
class MailAccounts;
class MailController;
class MessageStore;
class AiSettingsController;
class IntelligenceApi;
class OAuthSignIn;
class PlatformApi;
class SessionController;
class TimerFactory;
class SecretVault;
class FilePicker;
class UrlLauncher;
class SecureStorage;
class SecureStore;
class ServerDiscovery;
class VaultApi;
class VaultService;
class VaultSyncController;

// The service graph without screens: what the command line needs and what the
// application's graph is built on. Every entry is built lazily on first read
// and then shared for the life of the container.
class ServiceContainer {
public:
    // Builders and settings that tests may replace. An empty `secureStorage`
    // means the desktop's credential store. An empty `openDatabaseStore` means
    // the database store is unavailable and the in-memory store is used. An
    // empty `mailAccounts` leaves the mail core without providers: every
    // server call then fails.
    struct Builders {
        std::function<std::shared_ptr<SecureStorage>()> secureStorage{};
        std::function<QCoro::Task<std::shared_ptr<MessageStore>>(SecureStore&)> openDatabaseStore{};
        std::function<std::shared_ptr<MailAccounts>(std::shared_ptr<SecureStore>)> mailAccounts{};
        // Server discovery through the system resolver and the internet
        // when not given.
        std::function<std::shared_ptr<ServerDiscovery>()> serverDiscovery{};
        // Wall-clock time and real timers when not given.
        std::shared_ptr<Clock> clock{};
        std::shared_ptr<TimerFactory> timers{};
        // The application's data folder when not given.
        QString dataFolder{};
        // The build-time platform and AI service addresses when not given.
        QString platformUrl{};
        QString aiUrl{};
        // Whether the mail controller waits on every INBOX for new mail while
        // it lives (the running application), not only on its passes.
        bool pushNewMail = false;
        // The host's desktop services; absent where the host gives none (tests).
        std::shared_ptr<UrlLauncher> urlLauncher{};
        std::shared_ptr<FilePicker> filePicker{};
    };

    // The running application's builders: the desktop's credential store, the
    // encrypted database store keyed from it, and the accounts service over
    // that credential store. The database lives in `dataFolder` (the
    // application's data folder when empty), so another folder is another
    // profile.
    static Builders productionBuilders(QString dataFolder = {});

    ServiceContainer();
    explicit ServiceContainer(Builders builders);
    virtual ~ServiceContainer();
    ServiceContainer(const ServiceContainer&) = delete;
    ServiceContainer& operator=(const ServiceContainer&) = delete;

    // secureStoreProvider: the secrets of the application.
    std::shared_ptr<SecureStore> secureStore();

    // secretVaultProvider: the secure store seen as a store of keyed secrets.
    std::shared_ptr<SecretVault> secretVault();
    // platformApiProvider: the platform client; the session sets its token.
    std::shared_ptr<PlatformApi> platformApi();
    // sessionProvider: the platform sign-in, restored from the stored token
    // when first read.
    std::shared_ptr<SessionController> session();

    // intelligenceApiProvider: the client of the platform's AI service.
    std::shared_ptr<IntelligenceApi> intelligenceApi();
    // vaultApiProvider: the vault transport over the platform client.
    std::shared_ptr<VaultApi> vaultApi();
    // vaultServiceProvider: sealing, backup and restore of credentials.
    std::shared_ptr<VaultService> vaultService();
    // vaultSyncProvider: the vault's state holder. A successful restore
    // discards the mail controller, so that the next read sees the restored
    // accounts.
    std::shared_ptr<VaultSyncController> vaultSync();
    // aiSettingsProvider: the AI settings, at their defaults until loaded.
    std::shared_ptr<AiSettingsController> aiSettings();

    // messageStoreProvider: the database store, or a fresh in-memory store when
    // the database cannot be prepared. Chosen once per container.
    QCoro::Task<std::shared_ptr<MessageStore>> messageStore();
    // Whether the message store in use is the in-memory fallback: none until
    // the store has been chosen.
    std::optional<bool> messageStoreInMemory() const { return messageStoreInMemory_; }
    // Calls `listener` once the message store is chosen (at once when it
    // already is), with whether it is the in-memory fallback.
    void whenMessageStoreChosen(std::function<void(bool inMemory)> listener);
    // Whether the in-memory store is in use because the profile's database
    // exists and its key is missing from the secure store.
    bool databaseKeyMissing() const { return databaseKeyMissing_; }
    // The person's choice when the database key is missing: sets the
    // unreadable database aside and lets the next read open a new, empty one
    // under a new key; the mail controller is replaced. Nothing happens while
    // the key is not missing.
    void startOverWithNewDatabase();
    // mailAccountsProvider: builds a provider per account. Raises when none
    // was given.
    std::shared_ptr<MailAccounts> mailAccounts();
    // The browser sign-in of Gmail and Microsoft 365 accounts.
    std::shared_ptr<OAuthSignIn> oauthSignIn();
    // mailProvider: the mail controller.
    std::shared_ptr<MailController> mailController();
    std::shared_ptr<ServerDiscovery> serverDiscovery();
    // The host's URL launcher and file picker, or null when there is none.
    std::shared_ptr<UrlLauncher> urlLauncher() const { return builders_.urlLauncher; }
    std::shared_ptr<FilePicker> filePicker() const { return builders_.filePicker; }
    // The timers every service of this container arms.
    std::shared_ptr<TimerFactory> timers() const { return builders_.timers; }
    // The clock every service of this container reads.
    std::shared_ptr<Clock> clock() const { return builders_.clock; }
    // The AI service address; empty means the build-time one.
    QString aiUrl() const { return builders_.aiUrl; }
    // Stops the current mail controller's scheduler and forgets it; the next
    // read builds a fresh controller. Tells every replacement listener.
    void discardMailController();
    // Calls `listener` every time the mail controller is discarded, so that
    // whoever holds the old one can read the new one.
    void whenMailControllerReplaced(std::function<void()> listener);

private:
    std::shared_ptr<SecureStorage> openSecureStorage() const;
    QCoro::Task<std::shared_ptr<MessageStore>> openMessageStore();
    std::shared_ptr<MailController> buildMailController();
    std::shared_ptr<SessionController> buildSession();
    std::shared_ptr<VaultSyncController> buildVaultSync();
    std::shared_ptr<AiSettingsController> buildAiSettings();

    Builders builders_;
    LazyEntry<SecureStore> secureStore_;
    LazyEntry<PlatformApi> platformApi_;
    LazyEntry<SessionController> session_;
    LazyEntry<IntelligenceApi> intelligenceApi_;
    LazyEntry<VaultApi> vaultApi_;
    LazyEntry<VaultService> vaultService_;
    LazyEntry<VaultSyncController> vaultSync_;
    LazyEntry<AiSettingsController> aiSettings_;
    std::unique_ptr<AsyncOnce<MessageStore>> messageStore_;
    LazyEntry<MailAccounts> mailAccounts_;
    LazyEntry<OAuthSignIn> oauthSignIn_;
    LazyEntry<ServerDiscovery> serverDiscovery_;
    LazyEntry<MailController> mailController_;
    std::optional<bool> messageStoreInMemory_;
    bool databaseKeyMissing_ = false;
    // Expires with the container, for the work that outlives it.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::vector<std::function<void(bool)>> storeChosenListeners_;
    std::vector<std::function<void()>> controllerReplacedListeners_;
};

}  // namespace fenro
