/*
 * Default behaviour for mail providers that cannot do better themselves: a send followed by the
 * acceptance callback, a wait for INBOX changes that ends at once, and a batch fetch spread over
 * single fetches.
 */
#include "mail/provider/mail_provider.h"

#include "core/async/bounded_map.h"

#include <functional>

namespace fenro {

QCoro::Task<> MailProvider::submit(DraftMessage draft, SendAccepted accepted)
{
    co_await send(std::move(draft));
    co_await accepted();
}

QCoro::Task<InboxWait> MailProvider::waitForInboxChange()
{
    co_return InboxWait::unsupported;
}

QCoro::Task<std::optional<MailMessage>> MailProvider::fetchIfPresent(QString remoteId)
{
    try {
        co_return co_await fetchMessage(std::move(remoteId));
    } catch (const StatusException& error) {
        // Only a 404 becomes an empty result, which the batch fetch then leaves out; another
        // status, or an exception of another type, goes on to the caller.
        if (!isMessageGone(error))
            throw;
    }
    co_return std::nullopt;
}

QCoro::Task<std::vector<MailMessage>> MailProvider::fetchMessages(std::vector<QString> remoteIds)
{
    std::function<QCoro::Task<std::optional<MailMessage>>(QString)> fetch = [this](QString remoteId) {
        return fetchIfPresent(std::move(remoteId));
    };
    auto found = co_await mapBounded<std::optional<MailMessage>>(std::move(remoteIds), concurrentFetches, std::move(fetch));
    std::vector<MailMessage> messages;
    for (auto& message : found) {
        if (message)
            messages.push_back(std::move(*message));
    }
    co_return messages;
}

}  // namespace fenro
