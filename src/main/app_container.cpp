#include "main/app_container.h"

#include "features/mail/domain/in_memory_message_store.h"

namespace fenro {

AppContainer::AppContainer() : AppContainer(Builders{}) {}

AppContainer::AppContainer(Builders builders)
    : builders_(std::move(builders)), messageStore_([this] { return openMessageStore(); })
{
}

AppContainer::~AppContainer() = default;

QCoro::Task<std::shared_ptr<MessageStore>> AppContainer::messageStore()
{
    return messageStore_.get();
}

QCoro::Task<std::shared_ptr<MessageStore>> AppContainer::openMessageStore()
{
    std::shared_ptr<MessageStore> store;
    if (builders_.openDatabaseStore) {
        try {
            store = co_await builders_.openDatabaseStore();
        } catch (...) {
            // Without a usable database the application runs on memory alone.
        }
    }
    if (!store)
        store = std::make_shared<InMemoryMessageStore>();
    co_return store;
}

}  // namespace fenro
