/*
 * Answers read requests about stored mail by asking the store one account at a time and merging
 * the parts. The folder, unread and starred lists share fromEveryAccount and differ in the query
 * they hand it, while search merges on its own because its results carry folders and have a limit.
 * conversationIn builds on threadFor and narrows its answer to one folder.
 */
#include "store/queries/mail_queries.h"

#include "store/contracts/mailbox_store.h"
#include "store/records/mail_vocabulary.h"
#include "store/records/message_order.h"

#include <algorithm>

namespace fenro {

MailQueries::MailQueries(StoreSource<MailboxStore> store) : store_(std::move(store)) {}

// Parameters are taken by value because the callers return this task without awaiting it, so the
// account list and query must outlive their locals. A failure in one account raises out of the
// whole list.
QCoro::Task<std::vector<StoredMessage>> MailQueries::fromEveryAccount(std::vector<QString> accountIds,
                                                                      AccountQuery query, MessageOrder order)
{
    auto store = co_await store_();
    std::vector<StoredMessage> merged;
    for (const QString& accountId : accountIds) {
        const auto part = co_await query(*store, accountId);
        merged.insert(merged.end(), part.begin(), part.end());
    }
    order(merged);
    co_return merged;
}

QCoro::Task<std::vector<StoredMessage>> MailQueries::folderFor(std::vector<QString> accountIds, QString folder)
{
    const AccountQuery inFolder = [folder](MailboxStore& store, QString accountId) {
        return store.messagesIn(accountId, folder);
    };
    return fromEveryAccount(std::move(accountIds), inFolder, messageOrder::newestFirstByEpoch);
}

QCoro::Task<std::vector<StoredMessage>> MailQueries::unreadInbox(std::vector<QString> accountIds)
{
    // messagesIn has no limit, unlike messagesFor, so unread mail beyond a loaded page is found
    // too.
    const AccountQuery unread = [](MailboxStore& store, QString accountId) -> QCoro::Task<std::vector<StoredMessage>> {
        auto inbox = co_await store.messagesIn(accountId, vocabulary::folder::inbox);
        std::erase_if(inbox, [](const StoredMessage& message) {
            return message.isRead || message.screeningState != vocabulary::screening::accepted;
        });
        co_return inbox;
    };
    return fromEveryAccount(std::move(accountIds), unread, messageOrder::newestFirstByEpoch);
}

QCoro::Task<std::vector<StoredMessage>> MailQueries::starredFor(std::vector<QString> accountIds)
{
    const AccountQuery starred = [](MailboxStore& store, QString accountId) {
        return store.starredMessages(accountId);
    };
    return fromEveryAccount(std::move(accountIds), starred, messageOrder::newestFirstByEpoch);
}

QCoro::Task<std::vector<FoundMessage>> MailQueries::search(std::vector<QString> accountIds, MessageQuery query,
                                                           int limit)
{
    auto store = co_await store_();
    std::vector<FoundMessage> merged;
    for (const QString& accountId : accountIds) {
        // Each account is asked for the full limit, since the newest matches may all lie in one of
        // them: with limit 50 and three accounts, up to 150 are merged and then cut to 50.
        auto part = co_await store->searchMessages(accountId, query, limit);
        merged.insert(merged.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    std::stable_sort(merged.begin(), merged.end(), [](const FoundMessage& a, const FoundMessage& b) {
        return messageOrder::yearZeroKey(a.message) > messageOrder::yearZeroKey(b.message);
    });
    // The cut has to follow the sort, or older matches of the first account would push out newer
    // ones of the next. A negative limit counts as 0 and gives an empty result.
    merged.resize(std::min(merged.size(), static_cast<std::size_t>(std::max(limit, 0))));
    co_return merged;
}

QCoro::Task<std::optional<StoredMessage>> MailQueries::findMessage(QString accountId, QString remoteId)
{
    auto store = co_await store_();
    co_return co_await store->findMessage(std::move(accountId), std::move(remoteId));
}

QCoro::Task<std::vector<FoundMessage>> MailQueries::threadFor(StoredMessage message)
{
    std::vector<FoundMessage> thread;
    if (message.threadId) {
        auto store = co_await store_();
        thread = co_await store->messagesInThread(message.accountId, *message.threadId);
    }
    if (thread.empty())
        thread.push_back(FoundMessage{.message = std::move(message)});
    co_return thread;
}

QCoro::Task<std::vector<StoredMessage>> MailQueries::conversationIn(StoredMessage message, QString folder)
{
    const std::vector<FoundMessage> thread = co_await threadFor(message);
    std::vector<StoredMessage> members;
    for (const FoundMessage& found : thread) {
        if (found.folder == folder)
            members.push_back(found.message);
    }
    // Besides a message without a known thread, this catches a thread whose members all lie in
    // other folders, so the result holds at least one message.
    if (members.empty())
        members.push_back(std::move(message));
    co_return members;
}

QCoro::Task<std::vector<MailAttachment>> MailQueries::attachmentsFor(StoredMessage message)
{
    auto store = co_await store_();
    co_return co_await store->attachmentsFor(message.accountId, message.remoteId);
}

QCoro::Task<std::optional<StoredBody>> MailQueries::storedBodyOf(StoredMessage message)
{
    auto store = co_await store_();
    co_return co_await store->bodyFor(message.accountId, message.remoteId);
}

}  // namespace fenro
