/*
 * Adds two pieces of shared interface state to the service container, each made by a factory that
 * its holder is given at construction.
 */
#include "main/app_container.h"

#include "ui/inbox/selected_message.h"

namespace fenro {

// Delegates, so that the holders' factories are set up in one place.
AppContainer::AppContainer() : AppContainer(Builders{}) {}

AppContainer::AppContainer(Builders builders)
    : ServiceContainer(std::move(builders)),
      selectedMessage_([] { return std::make_shared<SelectedMessage>(); }),
      searchQuery_([] { return std::make_shared<SearchQuery>(); })
{
}

AppContainer::~AppContainer() = default;

std::shared_ptr<SelectedMessage> AppContainer::selectedMessage()
{
    return selectedMessage_.get();
}

std::shared_ptr<SearchQuery> AppContainer::searchQuery()
{
    return searchQuery_.get();
}

}  // namespace fenro
