#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace fenro {

class AiSettingsController;
class Clock;
class MailController;
class MessageStore;
class SearchQuery;
class SelectedMessage;
class ServerDiscovery;
class SessionController;
class TimerFactory;
class UrlLauncher;
class VaultSyncController;

// The services the screens' view-models read. The application's service graph
// provides them; the screens never see the graph itself.
class ScreenServices {
public:
    virtual ~ScreenServices() = default;

    virtual std::shared_ptr<MailController> mailController() = 0;
    // Finds an address's mail servers for the IMAP dialog.
    virtual std::shared_ptr<ServerDiscovery> serverDiscovery() = 0;
    // The local store, for the settings it keeps beside mail (signatures).
    virtual QCoro::Task<std::shared_ptr<MessageStore>> messageStore() = 0;
    virtual std::shared_ptr<SessionController> session() = 0;
    virtual std::shared_ptr<VaultSyncController> vaultSync() = 0;
    virtual std::shared_ptr<AiSettingsController> aiSettings() = 0;
    // The message in the desktop reader pane.
    virtual std::shared_ptr<SelectedMessage> selectedMessage() = 0;
    // The text of the inbox search field.
    virtual std::shared_ptr<SearchQuery> searchQuery() = 0;
    // The host's URL launcher, or null when there is none.
    virtual std::shared_ptr<UrlLauncher> urlLauncher() const = 0;
    virtual std::shared_ptr<Clock> clock() const = 0;
    virtual std::shared_ptr<TimerFactory> timers() const = 0;
    // Calls `listener` once the message store is chosen (at once when it
    // already is), with whether it is the in-memory fallback.
    virtual void whenMessageStoreChosen(std::function<void(bool inMemory)> listener) = 0;
    // Whether the profile's database is there but its key is missing.
    virtual bool databaseKeyMissing() const = 0;
    // Sets the unreadable database aside; a new, empty one opens instead.
    virtual void startOverWithNewDatabase() = 0;
    // Calls `listener` every time the mail controller is replaced, so that
    // whoever holds the old one can read the new one.
    virtual void whenMailControllerReplaced(std::function<void()> listener) = 0;
};

}  // namespace fenro
