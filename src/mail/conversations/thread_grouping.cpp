#include "mail/conversations/thread_grouping.h"

#include "store/records/message_order.h"

#include <QHashFunctions>
#include <QStringView>

#include <algorithm>
#include <unordered_map>

namespace fenro {
namespace {

// Which conversation a message belongs to: its account's thread, or for a
// message outside any thread, a conversation of its own. It views the
// message's strings, so building one allocates nothing.
struct ConversationKey {
    QStringView accountId;
    QStringView id;
    bool threaded = false;

    explicit ConversationKey(const StoredMessage& message)
        : accountId(message.accountId),
          id(message.threadId ? QStringView(*message.threadId) : QStringView(message.remoteId)),
          threaded(message.threadId.has_value())
    {
    }

    bool operator==(const ConversationKey&) const = default;
};

struct ConversationKeyHash {
    std::size_t operator()(const ConversationKey& key) const noexcept
    {
        return qHashMulti(key.threaded ? 1u : 0u, key.accountId, key.id);
    }
};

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

std::vector<ThreadSummary> groupIntoThreads(const std::vector<StoredMessage>& messages, MessageFilter include)
{
    std::vector<Conversation> conversations;
    std::unordered_map<ConversationKey, std::size_t, ConversationKeyHash> indexByKey;
    indexByKey.reserve(messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (include && !include(messages[i]))
            continue;
        const auto [slot, isNew] = indexByKey.try_emplace(ConversationKey(messages[i]), conversations.size());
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
