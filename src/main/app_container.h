#pragma once

#include "main/async_entry.h"
#include "main/lazy_entry.h"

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
class PendingOperationQueue;
class SearchQuery;
class SelectedMessage;
class TimerFactory;
class SecureStorage;
class SecureStore;

// The root service graph. Every entry is built lazily on first read and then
// shared for the life of the container; the application makes exactly one.
class AppContainer {
public:
    // Builders and settings that tests may replace. An empty `secureStorage`
    // means the desktop's credential store. An empty `openDatabaseStore` means
    // the database store is unavailable and the in-memory store is used. An
    // empty `mailAccounts` leaves the mail core without providers: every
    // server call then fails.
    struct Builders {
        std::function<std::shared_ptr<SecureStorage>()> secureStorage{};
        std::function<QCoro::Task<std::shared_ptr<MessageStore>>(SecureStore&)> openDatabaseStore{};
        std::function<std::shared_ptr<MailAccounts>()> mailAccounts{};
        // Wall-clock time and real timers when not given.
        std::shared_ptr<Clock> clock{};
        std::shared_ptr<TimerFactory> timers{};
        // The application's data folder when not given.
        QString dataFolder{};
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
    // Whether the message store in use is the in-memory fallback: none until
    // the store has been chosen.
    std::optional<bool> messageStoreInMemory() const { return messageStoreInMemory_; }
    // Calls `listener` once the message store is chosen (at once when it
    // already is), with whether it is the in-memory fallback.
    void whenMessageStoreChosen(std::function<void(bool inMemory)> listener);
    // mailAccountsProvider: builds a provider per account. Raises when none
    // was given.
    std::shared_ptr<MailAccounts> mailAccounts();
    // pendingQueueProvider: the in-memory queue of operations to replay.
    std::shared_ptr<PendingOperationQueue> pendingQueue();
    // mailProvider: the mail controller.
    std::shared_ptr<MailController> mailController();
    // The timers every service of this container arms.
    std::shared_ptr<TimerFactory> timers() const { return builders_.timers; }
    // The clock every service of this container reads.
    std::shared_ptr<Clock> clock() const { return builders_.clock; }
    // selectedMessageProvider: the message in the desktop reader pane.
    std::shared_ptr<SelectedMessage> selectedMessage();
    // searchQueryProvider: the text of the inbox search field.
    std::shared_ptr<SearchQuery> searchQuery();
    // Stops the current mail controller's scheduler and forgets it; the next
    // read builds a fresh controller.
    void discardMailController();

private:
    std::shared_ptr<SecureStorage> openSecureStorage() const;
    QCoro::Task<std::shared_ptr<MessageStore>> openMessageStore();
    std::shared_ptr<MailController> buildMailController();

    Builders builders_;
    LazyEntry<SecureStore> secureStore_;
    AsyncEntry<MessageStore> messageStore_;
    LazyEntry<MailAccounts> mailAccounts_;
    LazyEntry<PendingOperationQueue> pendingQueue_;
    LazyEntry<MailController> mailController_;
    LazyEntry<SelectedMessage> selectedMessage_;
    LazyEntry<SearchQuery> searchQuery_;
    std::optional<bool> messageStoreInMemory_;
    std::vector<std::function<void(bool)>> storeChosenListeners_;
};

}  // namespace fenro
