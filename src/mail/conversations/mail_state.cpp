/*
 * Derives views and totals from a mail state and makes changed copies of it. The inbox and
 * screening lists are filtered from the loaded messages, whereas the totals are summed from the
 * per-account counts, so a total can be larger than its list.
 */
#include "mail/conversations/mail_state.h"

#include "store/records/mail_vocabulary.h"

#include <algorithm>

namespace fenro {
namespace {

// Keeps the order of the messages and returns copies, so the result does not depend on the state
// living on.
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
    // A change to false differs from no change: an optional holding false replaces the value, an
    // empty one keeps it.
    copy.syncing = changes.syncing.value_or(syncing);
    copy.hasMore = changes.hasMore.value_or(hasMore);
    copy.olderMail = changes.olderMail.value_or(olderMail);
    copy.newArrivals = changes.newArrivals.value_or(newArrivals);
    copy.counts = changes.counts ? std::move(*changes.counts) : counts;
    // Unlike the other fields, the error is not carried over: a copy made without naming one drops
    // the error this state holds.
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
    // Two accounts with 2 and 3 waiting give 5, even while no messages are loaded.
    int total = 0;
    for (const MailboxCounts& account : counts)
        total += account.screening;
    return total;
}

int MailState::unreadCount() const
{
    int total = 0;
    for (const MailboxCounts& account : counts)
        total += account.inboxUnread;
    return total;
}

FolderCount MailState::folderCount(const QString& folder) const
{
    // The name is set up front, so the result carries the folder asked for even when there are no
    // accounts to sum.
    FolderCount total{.folder = folder};
    for (const MailboxCounts& account : counts) {
        const FolderCount count = account.folder(folder);
        total.total += count.total;
        total.unread += count.unread;
    }
    return total;
}

}  // namespace fenro
