/*
 * Answers read-only questions about stored mail without keeping any state beyond the store source.
 * Callers pass the accounts to search; the folder, star and text queries share one helper that
 * asks each account in turn, merges the answers and sorts them. Lookups for a single message go
 * straight to the store.
 */
#include "features/mail/controller/mail_queries.h"

#include "features/mail/domain/mailbox_store.h"
#include "features/mail/domain/message_order.h"

namespace fenro {

MailQueries::MailQueries(StoreSource<MailboxStore> store) : store_(std::move(store)) {}

QCoro::Task<std::vector<StoredMessage>> MailQueries::fromEveryAccount(std::vector<QString> accountIds,
                                                                      AccountQuery query, MessageOrder order)
{
    // `accountIds` and `query` are taken by value, so they stay valid in the coroutine's frame
    // across each co_await. With no accounts the result is an empty list.
    auto store = co_await store_();
    std::vector<StoredMessage> merged;
    for (const QString& accountId : accountIds) {
        const auto part = co_await query(*store, accountId);
        merged.insert(merged.end(), part.begin(), part.end());
    }
    // Sorts in place; until here the messages are grouped by account.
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

QCoro::Task<std::vector<StoredMessage>> MailQueries::starredFor(std::vector<QString> accountIds)
{
    const AccountQuery starred = [](MailboxStore& store, QString accountId) {
        return store.starredMessages(accountId);
    };
    return fromEveryAccount(std::move(accountIds), starred, messageOrder::newestFirstByEpoch);
}

QCoro::Task<std::vector<StoredMessage>> MailQueries::search(std::vector<QString> accountIds, QString query)
{
    // The text is captured by value because the query may run after search() has returned its
    // task.
    const AccountQuery matching = [query](MailboxStore& store, QString accountId) {
        return store.searchMessages(accountId, query);
    };
    return fromEveryAccount(std::move(accountIds), matching, messageOrder::newestFirst);
}

QCoro::Task<std::optional<StoredMessage>> MailQueries::findMessage(QString accountId, QString remoteId)
{
    auto store = co_await store_();
    co_return co_await store->findMessage(std::move(accountId), std::move(remoteId));
}

QCoro::Task<std::vector<StoredMessage>> MailQueries::threadFor(StoredMessage message)
{
    // A thread always holds at least the message itself, whether it has no thread id or the store
    // finds nothing for it.
    if (!message.threadId)
        co_return std::vector<StoredMessage>{message};
    auto store = co_await store_();
    auto thread = co_await store->messagesInThread(message.accountId, *message.threadId);
    if (thread.empty())
        co_return std::vector<StoredMessage>{message};
    co_return thread;
}

QCoro::Task<std::vector<MailAttachment>> MailQueries::attachmentsFor(StoredMessage message)
{
    auto store = co_await store_();
    co_return co_await store->attachmentsFor(message.accountId, message.remoteId);
}

}  // namespace fenro
