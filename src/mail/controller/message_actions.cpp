#include "mail/controller/message_actions.h"

#include "store/records/mail_vocabulary.h"

namespace fenro {

MessageActions::MessageActions(StoreSource<MailboxStore> store, std::shared_ptr<OperationReplay> replay,
                               ListUpdates list)
    : store_(std::move(store)), replay_(std::move(replay)), list_(std::move(list))
{
}

QCoro::Task<> MessageActions::change(StoredMessage message, LocalChange change, OperationType type,
                                     QVariantMap extraPayload)
{
    if (vocabulary::isLocalOnly(message.remoteId)) {
        co_await applyLocally(message, change);
        co_return;
    }
    co_await replay_->record(change, type, message, std::move(extraPayload));
    co_await replay_->drain(message.accountId);
}

QCoro::Task<> MessageActions::applyLocally(StoredMessage message, LocalChange change)
{
    auto store = co_await store_();
    co_await store->setMessageFlags(message.accountId, message.remoteId, change.flags);
    if (change.folder)
        co_await store->setFolder(message.accountId, message.remoteId, *change.folder);
}

QCoro::Task<> MessageActions::markOpened(StoredMessage message)
{
    return change(std::move(message), {.flags = {.isRead = true}}, OperationType::markRead);
}

QCoro::Task<> MessageActions::changeAndReload(StoredMessage message, LocalChange local, OperationType type,
                                              QVariantMap extraPayload)
{
    co_await change(std::move(message), std::move(local), type, std::move(extraPayload));
    co_await list_.reload();
}

QCoro::Task<> MessageActions::setRead(StoredMessage message, bool read)
{
    return changeAndReload(std::move(message), {.flags = {.isRead = read}},
                           read ? OperationType::markRead : OperationType::markUnread);
}

QCoro::Task<> MessageActions::toggleStar(StoredMessage message)
{
    const bool starred = !message.isStarred;
    return changeAndReload(std::move(message), {.flags = {.isStarred = starred}},
                           starred ? OperationType::star : OperationType::unstar);
}

QCoro::Task<> MessageActions::archive(StoredMessage message)
{
    return changeAndReload(std::move(message), {.folder = vocabulary::folder::archive}, OperationType::archive);
}

QCoro::Task<> MessageActions::deleteMessage(StoredMessage message)
{
    return changeAndReload(std::move(message), {.folder = vocabulary::folder::trash}, OperationType::deleteMessage);
}

QCoro::Task<> MessageActions::restore(StoredMessage message, QString fromFolder)
{
    QVariantMap payload{{QStringLiteral("mailbox"), vocabulary::folder::inbox}, {QStringLiteral("from"), fromFolder}};
    if (message.rfcMessageId)
        payload.insert(QStringLiteral("rfcMessageId"), *message.rfcMessageId);
    return changeAndReload(std::move(message), {.folder = vocabulary::folder::inbox}, OperationType::move,
                           std::move(payload));
}

QCoro::Task<> MessageActions::reportSpam(StoredMessage message)
{
    list_.hide(message.accountId, message.remoteId);
    return change(std::move(message), {.folder = vocabulary::folder::trash}, OperationType::markSpam);
}

QCoro::Task<> MessageActions::markAllRead(std::vector<StoredMessage> inbox, std::vector<QString> accountIds)
{
    // Named before the co_await: g++ 12 destroys a braced temporary of a
    // co_await expression twice.
    const LocalChange read{.flags = {.isRead = true}};
    for (const StoredMessage& message : inbox) {
        if (message.isRead)
            continue;
        if (vocabulary::isLocalOnly(message.remoteId))
            co_await applyLocally(message, read);
        else
            co_await replay_->record(read, OperationType::markRead, message);
    }
    for (const QString& accountId : accountIds)
        co_await replay_->drain(accountId);
    co_await list_.reload();
}

}  // namespace fenro
