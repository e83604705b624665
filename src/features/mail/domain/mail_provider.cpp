/*
 * Supplies the default behaviour of a provider: no waiting for inbox changes, and a bulk fetch
 * built on fetchMessage that leaves out messages gone from the server.
 */
#include "features/mail/domain/mail_provider.h"

#include <deque>

namespace fenro {

QCoro::Task<InboxWait> MailProvider::waitForInboxChange()
{
    co_return InboxWait::unsupported;
}

QCoro::Task<std::optional<MailMessage>> MailProvider::fetchIfPresent(QString remoteId)
{
    try {
        co_return co_await fetchMessage(std::move(remoteId));
    } catch (const StatusException& error) {
        // Only a message that is gone becomes an empty result; every other failure goes on to the
        // caller.
        if (!isMessageGone(error))
            throw;
    }
    co_return std::nullopt;
}

QCoro::Task<std::vector<MailMessage>> MailProvider::fetchMessages(std::vector<QString> remoteIds)
{
    // Tasks start at once; awaiting the oldest before starting another keeps
    // at most `concurrentFetches` requests in flight and the answers in order.
    std::deque<QCoro::Task<std::optional<MailMessage>>> inFlight;
    std::vector<MailMessage> messages;
    auto next = remoteIds.begin();
    while (next != remoteIds.end() || !inFlight.empty()) {
        while (next != remoteIds.end() && inFlight.size() < concurrentFetches)
            inFlight.push_back(fetchIfPresent(*next++));
        QCoro::Task<std::optional<MailMessage>> oldest = std::move(inFlight.front());
        inFlight.pop_front();
        std::optional<MailMessage> message = co_await std::move(oldest);
        // A message that is gone leaves no gap, so the result can be shorter than remoteIds and
        // cannot be matched to it by index.
        if (message)
            messages.push_back(std::move(*message));
    }
    co_return messages;
}

}  // namespace fenro
