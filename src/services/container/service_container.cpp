/*
 * Builds the application's services on demand and wires them to each other. Most services sit in a
 * lazy entry whose builder asks the container for what it needs, so reading one service builds its
 * dependencies first. The message store is opened asynchronously and falls back to memory when no
 * database can be used. The mail controller can be discarded and built anew, after credentials
 * were restored or a new database was chosen, and listeners are told of it. Callbacks handed to
 * services capture the container, so they must not run after it is gone.
 */
#include "services/container/service_container.h"

#include "core/logging/log.h"
#include "core/async/clock.h"
#include "core/native/profile_secure_storage.h"
#include "core/notifications/notifications.h"
#include "core/storage/secure_store.h"
#include "services/platform/platform_api.h"
#include "services/accounts/mail_accounts_service.h"
#include "services/signin/oauth_services.h"
#include "services/accounts/server_discovery.h"
#include "mail/accounts/mail_accounts.h"
#include "services/platform/session_controller.h"
#include "services/ai/intelligence_api.h"
#include "services/ai/ai_settings_controller.h"
#include "store/sql/profile_message_store.h"
#include "mail/sync/in_memory_message_store.h"
#include "mail/controller/mail_controller.h"
#include "services/vault/platform_vault_api.h"
#include "services/vault/vault_service.h"
#include "services/vault/vault_sync_controller.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>
#include <utility>

namespace fenro {
namespace {

// Supplied parts are kept and gaps are filled: with only a clock given, the timers come from a new
// SystemClock. When both are missing, one instance serves as both.
void fillInDefaults(ServiceContainer::Builders& builders)
{
    if (!builders.clock || !builders.timers) {
        auto system = std::make_shared<SystemClock>();
        builders.clock = builders.clock ? builders.clock : system;
        builders.timers = builders.timers ? builders.timers : system;
    }
    if (builders.dataFolder.isEmpty())
        builders.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

}  // namespace

ServiceContainer::Builders ServiceContainer::productionBuilders(QString dataFolder)
{
    // Resolved before the lambdas below capture the folder by value, so that storage and database
    // use the same path.
    if (dataFolder.isEmpty())
        dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return {.secureStorage = [dataFolder] { return ProfileSecureStorage::forFolder(dataFolder); },
            .openDatabaseStore = [dataFolder](SecureStore& secureStore) { return openProfileMessageStore(secureStore, dataFolder); },
            .mailAccounts = [](std::shared_ptr<SecureStore> secureStore) -> std::shared_ptr<MailAccounts> {
                // Gmail and Microsoft accounts reach their servers with tokens
                // refreshed from the credentials in the secure store.
                const OAuthServices oauth =
                    OAuthServices::configured(secureStore, nullptr, std::make_shared<SystemClock>(), nullptr);
                // The store is moved only here, after the OAuth services were configured with it;
                // moving it earlier would hand them a null pointer. The lambda keeps its own copy
                // of the account providers, as the local OAuth object ends with this call.
                return std::make_shared<MailAccountsService>(
                    std::move(secureStore), [providers = oauth.accountProviders](QString accountId, QString providerType) {
                        return providers->providerFor(std::move(accountId), std::move(providerType));
                    });
            },
            .clock = {},
            .timers = {},
            .dataFolder = dataFolder};
}

ServiceContainer::ServiceContainer() : ServiceContainer(Builders{}) {}

// The lazy entries only receive their builders here and construct no service yet. That is why the
// defaults can be filled in the body, after the entries exist: the builders read them later. Since
// the lambdas hold this container's address, it must stay where it was constructed.
ServiceContainer::ServiceContainer(Builders builders)
    : builders_(std::move(builders)),
      secureStore_([this] { return std::make_shared<SecureStore>(openSecureStorage()); }),
      platformApi_([this] {
          return builders_.platformUrl.isEmpty() ? std::make_shared<PlatformApi>()
                                                 : std::make_shared<PlatformApi>(builders_.platformUrl);
      }),
      session_([this] { return buildSession(); }),
      intelligenceApi_([this] {
          return builders_.aiUrl.isEmpty() ? std::make_shared<IntelligenceApi>()
                                           : std::make_shared<IntelligenceApi>(builders_.aiUrl);
      }),
      vaultApi_([this] { return std::make_shared<PlatformVaultApi>(platformApi()); }),
      vaultService_([this] { return std::make_shared<VaultService>(vaultApi(), secretVault()); }),
      vaultSync_([this] { return buildVaultSync(); }),
      aiSettings_([this] { return buildAiSettings(); }),
      messageStore_(std::make_unique<AsyncOnce<MessageStore>>([this] { return openMessageStore(); })),
      mailAccounts_([this]() -> std::shared_ptr<MailAccounts> {
          // A throwing builder leaves the entry empty, so each further read tries again and throws
          // again while no builder is set.
          if (!builders_.mailAccounts)
              throw std::runtime_error("No mail accounts service is available.");
          return builders_.mailAccounts(secureStore());
      }),
      oauthSignIn_([this] {
          // Of the configured OAuth services only the sign-in part is kept. It uses the shared
          // secret vault, so it works on the same store as the other services.
          return OAuthServices::configured(secretVault(), builders_.urlLauncher, builders_.clock, builders_.timers).signIn;
      }),
      serverDiscovery_([this] {
          return builders_.serverDiscovery ? builders_.serverDiscovery() : ServerDiscovery::standard();
      }),
      mailController_([this] { return buildMailController(); }, [](MailController& controller) { controller.dispose(); })
{
    fillInDefaults(builders_);
}

// Destroying the lazy entries discards their values, so a mail controller that was built is also
// disposed here.
ServiceContainer::~ServiceContainer() = default;

std::shared_ptr<SecureStorage> ServiceContainer::openSecureStorage() const
{
    if (builders_.secureStorage)
        return builders_.secureStorage();
    return ProfileSecureStorage::forFolder(builders_.dataFolder);
}

std::shared_ptr<SecureStore> ServiceContainer::secureStore()
{
    return secureStore_.get();
}

std::shared_ptr<ServerDiscovery> ServiceContainer::serverDiscovery()
{
    return serverDiscovery_.get();
}

std::shared_ptr<OAuthSignIn> ServiceContainer::oauthSignIn()
{
    return oauthSignIn_.get();
}

// The same instance as the secure store, seen through its narrower interface; what is written
// through one is read through the other.
std::shared_ptr<SecretVault> ServiceContainer::secretVault()
{
    return secureStore();
}

std::shared_ptr<PlatformApi> ServiceContainer::platformApi()
{
    return platformApi_.get();
}

std::shared_ptr<SessionController> ServiceContainer::session()
{
    return session_.get();
}

std::shared_ptr<SessionController> ServiceContainer::buildSession()
{
    auto controller = std::make_shared<SessionController>(SessionController::Services{
        .secureStore = secureStore(),
        .platformApi = platformApi(),
        .clock = builders_.clock,
        .timers = builders_.timers,
    });
    // The entry stores the controller only after this builder returns. Reading the session entry
    // from within the start would therefore build a second controller.
    controller->start();
    return controller;
}

std::shared_ptr<IntelligenceApi> ServiceContainer::intelligenceApi()
{
    return intelligenceApi_.get();
}

std::shared_ptr<VaultApi> ServiceContainer::vaultApi()
{
    return vaultApi_.get();
}

std::shared_ptr<VaultService> ServiceContainer::vaultService()
{
    return vaultService_.get();
}

std::shared_ptr<VaultSyncController> ServiceContainer::vaultSync()
{
    return vaultSync_.get();
}

// The account store is looked up at each call, so after a new database was chosen it comes from
// the new store. Restored credentials discard the mail controller, and its next read builds one
// that starts afresh.
std::shared_ptr<VaultSyncController> ServiceContainer::buildVaultSync()
{
    return std::make_shared<VaultSyncController>(VaultSyncController::Services{
        .vault = vaultService(),
        .secrets = secretVault(),
        .accountStore = [this] { return storeRole<AccountStore>(messageStore()); },
        .clock = builders_.clock,
        .credentialsRestored = [this] { discardMailController(); },
    });
}

std::shared_ptr<AiSettingsController> ServiceContainer::aiSettings()
{
    return aiSettings_.get();
}

// The vault sync is looked up inside the callbacks, so building the AI settings does not build it;
// the first saved or removed key does.
std::shared_ptr<AiSettingsController> ServiceContainer::buildAiSettings()
{
    return std::make_shared<AiSettingsController>(AiSettingsController::Services{
        .secrets = secretVault(),
        .keySaved = [this](QString provider) { vaultSync()->backupAiKey(provider); },
        .keyRemoved = [this](QString provider) { vaultSync()->forgetAiKey(provider); },
    });
}

QCoro::Task<std::shared_ptr<MessageStore>> ServiceContainer::messageStore()
{
    return messageStore_->get();
}

std::shared_ptr<MailAccounts> ServiceContainer::mailAccounts()
{
    return mailAccounts_.get();
}

std::shared_ptr<MailController> ServiceContainer::mailController()
{
    return mailController_.get();
}

void ServiceContainer::discardMailController()
{
    // Discarded before the listeners run, so one that reads the controller gets a new instance
    // instead of the disposed one. Listeners stay registered for later replacements and are called
    // even if no controller had been built.
    mailController_.discard();
    for (const auto& listener : controllerReplacedListeners_)
        listener();
}

void ServiceContainer::whenMailControllerReplaced(std::function<void()> listener)
{
    controllerReplacedListeners_.push_back(std::move(listener));
}

// Has three outcomes: the database opens, its key is missing, or it fails in another way. Both
// failures end with a store in memory, but only the missing key is remembered, because that state
// allows starting over. Without a database builder the store is in memory from the start, and no
// failure is logged.
QCoro::Task<std::shared_ptr<MessageStore>> ServiceContainer::openMessageStore()
{
    std::shared_ptr<MessageStore> store;
    bool keyMissing = false;
    if (builders_.openDatabaseStore) {
        // The container may be gone by the time the keyring answers; what
        // the opening needs is held here.
        const std::weak_ptr<const bool> alive = alive_;
        const auto open = builders_.openDatabaseStore;
        const std::shared_ptr<SecureStore> secrets = secureStore();
        try {
            store = co_await open(*secrets);
        } catch (const DatabaseKeyMissing&) {
            qCCritical(logStore) << "database key missing, keeping mail in memory until the person chooses";
            keyMissing = true;
        } catch (...) {
            // Without a usable database the application runs on memory alone.
            qCCritical(logStore) << "database unusable, keeping mail in memory only:" << currentFailureKind();
        }
        // Checked before a member is touched again, since the wait may have outlived the
        // container. The caller still gets a store, but no state is recorded and no listener is
        // called.
        if (alive.expired())
            co_return store ? store : std::make_shared<InMemoryMessageStore>();
    }
    databaseKeyMissing_ = keyMissing;
    const bool inMemory = !store;
    if (inMemory)
        store = std::make_shared<InMemoryMessageStore>();
    // Set before the listeners run, so that one registered from inside a listener is answered at
    // once instead of being queued.
    messageStoreInMemory_ = inMemory;
    // The list is emptied before the loop, so each listener hears of one choice only, and a change
    // to the list during the loop cannot disturb it.
    for (const auto& listener : std::exchange(storeChosenListeners_, {}))
        listener(inMemory);
    co_return store;
}

// Does nothing unless the last opening found the key missing; other failures do not lead here.
// Nothing is opened yet: the next request for the message store does that.
void ServiceContainer::startOverWithNewDatabase()
{
    if (!databaseKeyMissing_)
        return;
    // Comes first: if it throws, the flag and the current store stay as they were and the call can
    // be repeated.
    setAsideProfileDatabase(builders_.dataFolder);
    qCInfo(logStore) << "unreadable database set aside; a new one is opened";
    databaseKeyMissing_ = false;
    // Back to "not chosen", so listeners registered from now on wait for the new store instead of
    // hearing about the old one.
    messageStoreInMemory_.reset();
    // The old object has already settled on the store in memory, so a fresh one is needed for
    // another opening.
    messageStore_ = std::make_unique<AsyncOnce<MessageStore>>([this] { return openMessageStore(); });
    // Last, because listeners may read the controller at once, and its new instance must find the
    // new store.
    discardMailController();
}

// Calls the listener before returning if a store is already chosen; otherwise it is kept until the
// opening ends. True means that mail is kept in memory only.
void ServiceContainer::whenMessageStoreChosen(std::function<void(bool inMemory)> listener)
{
    if (messageStoreInMemory_)
        listener(*messageStoreInMemory_);
    else
        storeChosenListeners_.push_back(std::move(listener));
}

// Store and accounts are passed as functions, so building the controller neither opens the
// database nor fails when no accounts service exists; that happens when it asks for them. Session,
// vault sync and sign-in are likewise built at the first event that needs them. Attachments go to
// the "attachments" folder inside the data folder.
std::shared_ptr<MailController> ServiceContainer::buildMailController()
{
    return std::make_shared<MailController>(MailController::Services{
        .messageStore = [this] { return messageStore(); },
        .mailAccounts = [this] { return mailAccounts(); },
        .clock = builders_.clock,
        .timers = builders_.timers,
        .showNewMail = showNewMail,
        .attachmentsRoot = QDir(builders_.dataFolder).filePath(QStringLiteral("attachments")),
        .senderRuleDecided = [this](QString accountId, SenderRule rule) { session()->shareSenderRule(accountId, rule); },
        .accountConnected = [this](ConnectedAccount account) { vaultSync()->backupAccount(account.accountId, account.providerType); },
        .oauthSignIn = [this](QString providerType) { return oauthSignIn()->connect(std::move(providerType)); },
        .pushNewMail = builders_.pushNewMail,
    });
}

}  // namespace fenro
