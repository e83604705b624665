#pragma once

#include "mail/controller/mail_controller.h"
#include "store/sql/sql_message_store.h"
#include "store/contracts/mailbox_store.h"

#include <QCoro/QCoroTask>

#include <stdexcept>
#include <vector>

namespace fenro::test {

// The moment relative dates in test searches count back from.
inline QDateTime searchNow()
{
    return QDateTime(QDate(2026, 3, 14), QTime(12, 0));
}

// The query a text reads as; a text that cannot be read fails the test.
inline MessageQuery queryOf(const QString& text)
{
    ParsedSearch parsed = parseSearch(text, searchNow());
    if (!parsed.ok())
        throw std::invalid_argument(parsed.error.toStdString());
    return parsed.query;
}

inline std::vector<StoredMessage> messagesOf(std::vector<FoundMessage> found)
{
    std::vector<StoredMessage> messages;
    for (FoundMessage& one : found)
        messages.push_back(std::move(one.message));
    return messages;
}

inline std::vector<QString> remoteIdsOf(const std::vector<StoredMessage>& messages)
{
    std::vector<QString> ids;
    for (const StoredMessage& message : messages)
        ids.push_back(message.remoteId);
    return ids;
}

// The messages a store finds for a search text, without their folders.
inline QCoro::Task<std::vector<StoredMessage>> textSearch(MailboxStore& store, QString accountId, QString text,
                                                          int limit = searchPageSize)
{
    co_return messagesOf(co_await store.searchMessages(accountId, queryOf(text), limit));
}

inline QCoro::Task<std::vector<StoredMessage>> textSearchBy(SqlMessageStore& store, messageSearch::SearchPath path,
                                                            QString accountId, QString text)
{
    co_return messagesOf(co_await store.searchMessagesBy(path, accountId, queryOf(text)));
}

inline QCoro::Task<std::vector<StoredMessage>> textSearch(MailController& controller, QString text)
{
    co_return messagesOf(co_await controller.search(queryOf(text), searchPageSize));
}

}  // namespace fenro::test
