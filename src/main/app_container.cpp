#include "main/app_container.h"

#include "core/async/clock.h"
#include "core/db/app_database.h"
#include "core/native/keychain_secure_storage.h"
#include "core/storage/secure_store.h"
#include "features/mail/data/sql_message_store.h"
#include "features/mail/domain/in_memory_message_store.h"

namespace fenro {

namespace {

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
      messageStore_([this] { return openMessageStore(); })
{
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
    if (!store)
        store = std::make_shared<InMemoryMessageStore>();
    co_return store;
}

}  // namespace fenro
