#pragma once

#include "ui/app/screen_services.h"
#include "services/container/lazy_entry.h"
#include "services/container/service_container.h"

namespace fenro {

class SearchQuery;
class SelectedMessage;

// The application's service graph: the services of the mail core, and the
// state the screens share (the reader's message, the search field). The
// application makes exactly one.
class AppContainer final : public ServiceContainer, public ScreenServices {
public:
    AppContainer();
    explicit AppContainer(Builders builders);
    ~AppContainer() override;

    std::shared_ptr<MailController> mailController() override { return ServiceContainer::mailController(); }
    std::shared_ptr<ServerDiscovery> serverDiscovery() override { return ServiceContainer::serverDiscovery(); }
    QCoro::Task<std::shared_ptr<MessageStore>> messageStore() override { return ServiceContainer::messageStore(); }
    std::shared_ptr<SessionController> session() override { return ServiceContainer::session(); }
    std::shared_ptr<VaultSyncController> vaultSync() override { return ServiceContainer::vaultSync(); }
    std::shared_ptr<AiSettingsController> aiSettings() override { return ServiceContainer::aiSettings(); }
    std::shared_ptr<UrlLauncher> urlLauncher() const override { return ServiceContainer::urlLauncher(); }
    std::shared_ptr<Clock> clock() const override { return ServiceContainer::clock(); }
    std::shared_ptr<TimerFactory> timers() const override { return ServiceContainer::timers(); }
    void whenMessageStoreChosen(std::function<void(bool inMemory)> listener) override
    {
        ServiceContainer::whenMessageStoreChosen(std::move(listener));
    }
    bool databaseKeyMissing() const override { return ServiceContainer::databaseKeyMissing(); }
    void startOverWithNewDatabase() override { ServiceContainer::startOverWithNewDatabase(); }
    void whenMailControllerReplaced(std::function<void()> listener) override
    {
        ServiceContainer::whenMailControllerReplaced(std::move(listener));
    }

    // selectedMessageProvider: the message in the desktop reader pane.
    std::shared_ptr<SelectedMessage> selectedMessage() override;
    // searchQueryProvider: the text of the inbox search field.
    std::shared_ptr<SearchQuery> searchQuery() override;

private:
    LazyEntry<SelectedMessage> selectedMessage_;
    LazyEntry<SearchQuery> searchQuery_;
};

}  // namespace fenro
