/*
 * Applies a user's action on a message to the local store, then queues the matching operation and
 * drains the account's queue towards the provider. The replay and the visible list are reached
 * through two helpers given at construction, so this class holds no list of its own. Most actions
 * end by reloading the list; marking a message opened leaves that to the caller, and reporting
 * spam hides the row instead.
 */
#include "features/mail/controller/message_actions.h"

#include "features/mail/domain/mail_vocabulary.h"

namespace fenro {

MessageActions::MessageActions(StoreSource<MailboxStore> store, OperationReplay replay, ListUpdates list)
    : store_(std::move(store)), replay_(std::move(replay)), list_(std::move(list))
{
}

QCoro::Task<> MessageActions::markOpened(StoredMessage message)
{
    auto store = co_await store_();
    const MessageFlagChanges read{.isRead = true};
    co_await store->setMessageFlags(message.accountId, message.remoteId, read);
    // Queued only after the store has accepted the flag; if that write throws, the provider is
    // never told of a change that was not made locally.
    replay_.enqueue(OperationType::markRead, message);
    co_await replay_.drain(message.accountId);
}

QCoro::Task<> MessageActions::flagAndReplay(StoredMessage message, MessageFlagChanges changes, OperationType type)
{
    auto store = co_await store_();
    co_await store->setMessageFlags(message.accountId, message.remoteId, changes);
    replay_.enqueue(type, message);
    co_await replay_.drain(message.accountId);
    // Comes last, so the reloaded list reflects the stored flags and whatever the drain changed.
    co_await list_.reload();
}

QCoro::Task<> MessageActions::setRead(StoredMessage message, bool read)
{
    const MessageFlagChanges changes{.isRead = read};
    return flagAndReplay(std::move(message), changes, read ? OperationType::markRead : OperationType::markUnread);
}

QCoro::Task<> MessageActions::toggleStar(StoredMessage message)
{
    // Reads the flag before `message` is moved from: unstarred gives true and the star operation,
    // starred gives false and unstar.
    const bool starred = !message.isStarred;
    const MessageFlagChanges changes{.isStarred = starred};
    return flagAndReplay(std::move(message), changes, starred ? OperationType::star : OperationType::unstar);
}

QCoro::Task<> MessageActions::moveAndReplay(StoredMessage message, QString folder, OperationType type)
{
    auto store = co_await store_();
    co_await store->setFolder(message.accountId, message.remoteId, folder);
    replay_.enqueue(type, message);
    co_await replay_.drain(message.accountId);
    co_await list_.reload();
}

QCoro::Task<> MessageActions::archive(StoredMessage message)
{
    return moveAndReplay(std::move(message), vocabulary::folder::archive, OperationType::archive);
}

QCoro::Task<> MessageActions::deleteMessage(StoredMessage message)
{
    return moveAndReplay(std::move(message), vocabulary::folder::trash, OperationType::deleteMessage);
}

QCoro::Task<> MessageActions::restore(StoredMessage message, QString fromFolder)
{
    auto store = co_await store_();
    co_await store->setFolder(message.accountId, message.remoteId, vocabulary::folder::inbox);
    // The move operation needs both folders, which moveAndReplay() does not pass on. The message
    // id header is included only when the message has one.
    QVariantMap payload{{QStringLiteral("mailbox"), vocabulary::folder::inbox}, {QStringLiteral("from"), fromFolder}};
    if (message.rfcMessageId)
        payload.insert(QStringLiteral("rfcMessageId"), *message.rfcMessageId);
    replay_.enqueue(OperationType::move, message, std::move(payload));
    co_await replay_.drain(message.accountId);
    co_await list_.reload();
}

QCoro::Task<> MessageActions::reportSpam(StoredMessage message)
{
    auto store = co_await store_();
    co_await store->setFolder(message.accountId, message.remoteId, vocabulary::folder::trash);
    // Hidden before the drain, so the row goes away without waiting for the provider.
    list_.hide(message.remoteId);
    replay_.enqueue(OperationType::markSpam, message);
    co_await replay_.drain(message.accountId);
}

QCoro::Task<> MessageActions::markAllRead(std::vector<StoredMessage> inbox, std::vector<QString> accountIds)
{
    auto store = co_await store_();
    const MessageFlagChanges read{.isRead = true};
    for (const StoredMessage& message : inbox) {
        if (message.isRead)
            continue;
        co_await store->setMessageFlags(message.accountId, message.remoteId, read);
        replay_.enqueue(OperationType::markRead, message);
    }
    // One drain per account covers all its queued marks: five unread messages in two accounts make
    // five operations but two drains. Accounts with nothing newly marked are drained too, which
    // can send operations left from earlier.
    for (const QString& accountId : accountIds)
        co_await replay_.drain(accountId);
    co_await list_.reload();
}

}  // namespace fenro
