/*
 * Wraps the mail controller's search and the application's reader route in plain function objects,
 * so that callers need neither type.
 */
#include "ui/search/search_function.h"

#include "ui/inbox/message_route.h"
#include "mail/controller/mail_controller.h"

namespace fenro {

SearchFunction controllerSearch(std::shared_ptr<MailController> controller)
{
    return [controller](MessageQuery query, int limit) -> QCoro::Task<std::vector<FoundMessage>> {
        // Captures live in the lambda object, not in the coroutine's frame. This local copy keeps
        // the controller alive even if the SearchFunction is destroyed during the search.
        const std::shared_ptr<MailController> held = controller;
        co_return co_await held->search(std::move(query), limit);
    };
}

OpenFound readerOpen()
{
    return [](const StoredMessage& found, const std::vector<QString>& matched) {
        // Looked up at each opening, not when the function is made.
        if (MessageRoute* reader = MessageRoute::installed())
            reader->openFound(found.accountId, found.remoteId, matched);
    };
}

}  // namespace fenro
