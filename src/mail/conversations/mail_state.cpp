#include "mail/conversations/mail_state.h"

#include "store/records/mail_vocabulary.h"

#include <algorithm>

namespace fenro {
namespace {

std::vector<StoredMessage> inState(const MessageList& messages, const QString& screeningState)
{
    std::vector<StoredMessage> matching;
    std::copy_if(messages.begin(), messages.end(), std::back_inserter(matching),
                 [&](const StoredMessage& message) { return message.screeningState == screeningState; });
    return matching;
}

}  // namespace

MailState MailState::copyWith(Changes changes) const
{
    MailState copy;
    copy.accounts = changes.accounts ? std::move(*changes.accounts) : accounts;
    copy.messages = changes.messages ? std::move(*changes.messages) : messages;
    copy.syncing = changes.syncing.value_or(syncing);
    copy.hasMore = changes.hasMore.value_or(hasMore);
    copy.olderMail = changes.olderMail.value_or(olderMail);
    copy.newArrivals = changes.newArrivals.value_or(newArrivals);
    copy.error = std::move(changes.error);
    return copy;
}

std::vector<StoredMessage> MailState::inbox() const
{
    return inState(messages, vocabulary::screening::accepted);
}

bool MailState::isInInbox(const StoredMessage& message)
{
    return message.screeningState == vocabulary::screening::accepted;
}

std::vector<StoredMessage> MailState::screening() const
{
    return inState(messages, vocabulary::screening::pending);
}

int MailState::screeningCount() const
{
    return static_cast<int>(std::count_if(messages.begin(), messages.end(), [](const StoredMessage& message) {
        return message.screeningState == vocabulary::screening::pending;
    }));
}

int MailState::unreadCount() const
{
    return static_cast<int>(std::count_if(messages.begin(), messages.end(), [](const StoredMessage& message) {
        return isInInbox(message) && !message.isRead;
    }));
}

}  // namespace fenro
