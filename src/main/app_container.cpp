#include "main/app_container.h"

#include "core/async/clock.h"
#include "core/db/app_database.h"
#include "core/native/keychain_secure_storage.h"
#include "core/notifications/notifications.h"
#include "core/storage/secure_store.h"
#include "features/accounts/domain/mail_accounts.h"
#include "features/mail/data/sql_message_store.h"
#include "features/inbox/presentation/selected_message.h"
#include "features/mail/domain/in_memory_message_store.h"
#include "features/mail/domain/pending_operation_queue.h"
#include "features/mail/presentation/mail_controller.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>
#include <utility>

namespace fenro {
namespace {

void fillInDefaults(AppContainer::Builders& builders)
{
    if (!builders.clock || !builders.timers) {
        auto system = std::make_shared<SystemClock>();
        builders.clock = builders.clock ? builders.clock : system;
        builders.timers = builders.timers ? builders.timers : system;
    }
    if (builders.dataFolder.isEmpty())
        builders.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The database store keyed with the secure store's database key. The file is
// only opened by the store's first operation.
QCoro::Task<std::shared_ptr<MessageStore>> openSqlMessageStore(SecureStore& secureStore)
{
    const QString key = co_await secureStore.databaseKey();
    co_return std::make_shared<SqlMessageStore>(AppDatabase::open(key), std::make_shared<SystemClock>());
}

}  // namespace

AppContainer::Builders AppContainer::productionBuilders()
{
    return {.secureStorage = [] { return std::make_shared<KeychainSecureStorage>(); },
            .openDatabaseStore = openSqlMessageStore};
}

AppContainer::AppContainer() : AppContainer(Builders{}) {}

AppContainer::AppContainer(Builders builders)
    : builders_(std::move(builders)),
      secureStore_([this] { return std::make_shared<SecureStore>(openSecureStorage()); }),
      messageStore_([this] { return openMessageStore(); }),
      mailAccounts_([this]() -> std::shared_ptr<MailAccounts> {
          if (!builders_.mailAccounts)
              throw std::runtime_error("No mail accounts service is available.");
          return builders_.mailAccounts();
      }),
      pendingQueue_([] { return std::make_shared<PendingOperationQueue>(); }),
      mailController_([this] { return buildMailController(); }, [](MailController& controller) { controller.dispose(); }),
      selectedMessage_([] { return std::make_shared<SelectedMessage>(); }),
      searchQuery_([] { return std::make_shared<SearchQuery>(); })
{
    fillInDefaults(builders_);
}

AppContainer::~AppContainer() = default;

std::shared_ptr<SecureStorage> AppContainer::openSecureStorage() const
{
    if (builders_.secureStorage)
        return builders_.secureStorage();
    return std::make_shared<KeychainSecureStorage>();
}

std::shared_ptr<SecureStore> AppContainer::secureStore()
{
    return secureStore_.get();
}

QCoro::Task<std::shared_ptr<MessageStore>> AppContainer::messageStore()
{
    return messageStore_.get();
}

std::shared_ptr<SelectedMessage> AppContainer::selectedMessage()
{
    return selectedMessage_.get();
}

std::shared_ptr<SearchQuery> AppContainer::searchQuery()
{
    return searchQuery_.get();
}

std::shared_ptr<MailAccounts> AppContainer::mailAccounts()
{
    return mailAccounts_.get();
}

std::shared_ptr<PendingOperationQueue> AppContainer::pendingQueue()
{
    return pendingQueue_.get();
}

std::shared_ptr<MailController> AppContainer::mailController()
{
    return mailController_.get();
}

void AppContainer::discardMailController()
{
    mailController_.discard();
}

QCoro::Task<std::shared_ptr<MessageStore>> AppContainer::openMessageStore()
{
    std::shared_ptr<MessageStore> store;
    if (builders_.openDatabaseStore) {
        try {
            store = co_await builders_.openDatabaseStore(*secureStore());
        } catch (...) {
            // Without a usable database the application runs on memory alone.
        }
    }
    const bool inMemory = !store;
    if (inMemory)
        store = std::make_shared<InMemoryMessageStore>();
    messageStoreInMemory_ = inMemory;
    for (const auto& listener : std::exchange(storeChosenListeners_, {}))
        listener(inMemory);
    co_return store;
}

void AppContainer::whenMessageStoreChosen(std::function<void(bool inMemory)> listener)
{
    if (messageStoreInMemory_)
        listener(*messageStoreInMemory_);
    else
        storeChosenListeners_.push_back(std::move(listener));
}

std::shared_ptr<MailController> AppContainer::buildMailController()
{
    return std::make_shared<MailController>(MailController::Services{
        .messageStore = [this] { return messageStore(); },
        .pendingQueue = pendingQueue(),
        .mailAccounts = [this] { return mailAccounts(); },
        .clock = builders_.clock,
        .timers = builders_.timers,
        .showNewMail = showNewMail,
        .attachmentsRoot = QDir(builders_.dataFolder).filePath(QStringLiteral("attachments")),
        .senderRuleDecided = {},
        .accountConnected = {},
    });
}

}  // namespace fenro
