#pragma once

#include "main/async_entry.h"
#include "main/lazy_entry.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace fenro {

class MessageStore;
class SecureStorage;
class SecureStore;

// The root service graph. Every entry is built lazily on first read and then
// shared for the life of the container; the application makes exactly one.
class AppContainer {
public:
    // Builders that tests may replace. An empty `secureStorage` means the
    // desktop's credential store. An empty `openDatabaseStore` means the
    // database store is unavailable and the in-memory store is used.
    struct Builders {
        std::function<std::shared_ptr<SecureStorage>()> secureStorage{};
        std::function<QCoro::Task<std::shared_ptr<MessageStore>>(SecureStore&)> openDatabaseStore{};
    };

    // The running application's builders: the desktop's credential store and
    // the encrypted database store keyed from it.
    static Builders productionBuilders();

    AppContainer();
    explicit AppContainer(Builders builders);
    ~AppContainer();
    AppContainer(const AppContainer&) = delete;
    AppContainer& operator=(const AppContainer&) = delete;

    // secureStoreProvider: the secrets of the application.
    std::shared_ptr<SecureStore> secureStore();

    // messageStoreProvider: the database store, or a fresh in-memory store when
    // the database cannot be prepared. Chosen once per container.
    QCoro::Task<std::shared_ptr<MessageStore>> messageStore();

private:
    std::shared_ptr<SecureStorage> openSecureStorage() const;
    QCoro::Task<std::shared_ptr<MessageStore>> openMessageStore();

    Builders builders_;
    LazyEntry<SecureStore> secureStore_;
    AsyncEntry<MessageStore> messageStore_;
};

}  // namespace fenro
