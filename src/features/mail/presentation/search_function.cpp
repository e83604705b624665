/*
 * Wraps the mail controller's search as a callable that shares ownership of the controller.
 */
#include "features/mail/presentation/search_function.h"

#include "features/mail/controller/mail_controller.h"

namespace fenro {

SearchFunction controllerSearch(std::shared_ptr<MailController> controller)
{
    return [controller](MessageQuery query, int limit) -> QCoro::Task<std::vector<FoundMessage>> {
        // Captures live in the closure, not in the coroutine frame; this local keeps the
        // controller alive even if the closure is destroyed mid-search.
        const std::shared_ptr<MailController> held = controller;
        co_return co_await held->search(std::move(query), limit);
    };
}

}  // namespace fenro
