#include "features/mail/domain/thread_grouping.h"

#include "features/mail/domain/message_order.h"

#include <QString>

#include <algorithm>
#include <unordered_map>

namespace fenro {
namespace {

// Account id + "/" + thread id; a message outside any thread gets account id
// + "//" + remote id, a conversation of its own.
QString conversationKey(const StoredMessage& message)
{
    if (message.threadId)
        return message.accountId + QLatin1Char('/') + *message.threadId;
    return message.accountId + QStringLiteral("//") + message.remoteId;
}

// A row under construction. It points into the input list and copies its
// newest message only once the rows are in their final order.
struct Conversation {
    std::size_t latest = 0;
    qint64 latestKey = 0;
    int count = 0;
    bool hasUnread = false;

    // The newest message leads; among equal dates the first met stays.
    void add(std::size_t index, const StoredMessage& message)
    {
        const qint64 key = messageOrder::yearZeroKey(message);
        if (count == 0 || key > latestKey) {
            latest = index;
            latestKey = key;
        }
        ++count;
        hasUnread = hasUnread || !message.isRead;
    }
};

}  // namespace

std::vector<ThreadSummary> groupIntoThreads(const std::vector<StoredMessage>& messages)
{
    std::vector<Conversation> conversations;
    std::unordered_map<QString, std::size_t> indexByKey;
    indexByKey.reserve(messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto [slot, isNew] = indexByKey.try_emplace(conversationKey(messages[i]), conversations.size());
        if (isNew)
            conversations.emplace_back();
        conversations[slot->second].add(i, messages[i]);
    }

    std::stable_sort(conversations.begin(), conversations.end(),
                     [](const Conversation& a, const Conversation& b) { return a.latestKey > b.latestKey; });

    std::vector<ThreadSummary> summaries;
    summaries.reserve(conversations.size());
    for (const Conversation& conversation : conversations)
        summaries.push_back(ThreadSummary{.latest = messages[conversation.latest],
                                          .count = conversation.count,
                                          .hasUnread = conversation.hasUnread});
    return summaries;
}

}  // namespace fenro
