#include "features/mail/domain/thread_grouping.h"

#include "features/mail/domain/message_order.h"

#include <QString>

#include <algorithm>
#include <unordered_map>

namespace fenro {
namespace {

// Account id + "/" + thread id, or account id + "//" + remote id for a
// message outside any thread, so that it never meets a real thread's key.
QString conversationKey(const StoredMessage& message)
{
    if (message.threadId)
        return message.accountId + QLatin1Char('/') + *message.threadId;
    return message.accountId + QStringLiteral("//") + message.remoteId;
}

// A row under construction; `latestKey` caches the sort key of `latest`.
struct Conversation {
    ThreadSummary summary{};
    qint64 latestKey = 0;

    // The newest message leads; among equal dates the first met stays.
    void add(const StoredMessage& message)
    {
        const qint64 key = messageOrder::yearZeroKey(message);
        if (summary.count == 0 || key > latestKey) {
            summary.latest = message;
            latestKey = key;
        }
        ++summary.count;
        summary.hasUnread = summary.hasUnread || !message.isRead;
    }
};

}  // namespace

std::vector<ThreadSummary> groupIntoThreads(const std::vector<StoredMessage>& messages)
{
    std::vector<Conversation> conversations;
    std::unordered_map<QString, std::size_t> indexByKey;
    indexByKey.reserve(messages.size());
    for (const StoredMessage& message : messages) {
        const auto [slot, isNew] = indexByKey.try_emplace(conversationKey(message), conversations.size());
        if (isNew)
            conversations.emplace_back();
        conversations[slot->second].add(message);
    }

    std::stable_sort(conversations.begin(), conversations.end(),
                     [](const Conversation& a, const Conversation& b) { return a.latestKey > b.latestKey; });

    std::vector<ThreadSummary> summaries;
    summaries.reserve(conversations.size());
    for (Conversation& conversation : conversations)
        summaries.push_back(std::move(conversation.summary));
    return summaries;
}

}  // namespace fenro
