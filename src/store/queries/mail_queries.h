#pragma once

#include "store/queries/mail_sources.h"
#include "store/contracts/mailbox_store.h"
#include "store/records/stored_message.h"
#include "parsers/mail_message.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace fenro {

class MailboxStore;

// Read-only questions about stored mail, answered from the local store alone.
// The lists span the accounts the caller names, merged into one order.
class MailQueries {
public:
    explicit MailQueries(StoreSource<MailboxStore> store);

    // Newest first; an undated message counts as dated at the epoch.
    QCoro::Task<std::vector<StoredMessage>> folderFor(std::vector<QString> accountIds, QString folder);
    // Every unread accepted message of the inboxes, loaded or not.
    QCoro::Task<std::vector<StoredMessage>> unreadInbox(std::vector<QString> accountIds);
    // Starred messages of any folder, ordered as folderFor orders them.
    QCoro::Task<std::vector<StoredMessage>> starredFor(std::vector<QString> accountIds);
    // The newest `limit` matches of every account; undated messages last.
    QCoro::Task<std::vector<FoundMessage>> search(std::vector<QString> accountIds, MessageQuery query, int limit);
    // The stored message with this key, in whatever folder it is.
    QCoro::Task<std::optional<StoredMessage>> findMessage(QString accountId, QString remoteId);
    // The message's thread in every folder, oldest first, each message with
    // its folder; the message alone when it has no thread or the store knows
    // none, its folder then left empty.
    QCoro::Task<std::vector<FoundMessage>> threadFor(StoredMessage message);
    // The messages of the message's conversation that lie in `folder`, oldest
    // first: what a row of that folder's list stands for. The message alone
    // when it has no thread or the store knows none.
    QCoro::Task<std::vector<StoredMessage>> conversationIn(StoredMessage message, QString folder);
    QCoro::Task<std::vector<MailAttachment>> attachmentsFor(StoredMessage message);
    // The body kept for the message, without fetching it or marking it read.
    QCoro::Task<std::optional<StoredBody>> storedBodyOf(StoredMessage message);

private:
    // One store query per account, the answers merged and put in `order`.
    using AccountQuery = std::function<QCoro::Task<std::vector<StoredMessage>>(MailboxStore&, QString)>;
    using MessageOrder = void (*)(std::vector<StoredMessage>&);
    QCoro::Task<std::vector<StoredMessage>> fromEveryAccount(std::vector<QString> accountIds, AccountQuery query,
                                                             MessageOrder order);

    StoreSource<MailboxStore> store_;
};

}  // namespace fenro
