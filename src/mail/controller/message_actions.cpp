/*
 * Translates the user's actions into a LocalChange plus an operation type and carries them out.
 * Single actions end in change, which records the operation and then drains the account's queue;
 * changeAndReload adds a list reload, which markOpened and reportSpam go without. Actions on
 * several messages share changeAll, which records everything first and drains afterwards, and
 * markAllRead follows the same order with a loop of its own. Messages whose id is local only
 * bypass the queue and are written straight to the store.
 */
#include "mail/controller/message_actions.h"

#include "store/records/mail_vocabulary.h"

#include <QSet>

#include <algorithm>

namespace fenro {

MessageActions::MessageActions(StoreSource<MailboxStore> store, std::shared_ptr<OperationReplay> replay,
                               ListUpdates list)
    : store_(std::move(store)), replay_(std::move(replay)), list_(std::move(list))
{
}

// The message is taken by value, as in the other actions, because the coroutine frame must own it
// across suspensions.
QCoro::Task<> MessageActions::change(StoredMessage message, LocalChange change, OperationType type,
                                     QVariantMap extraPayload)
{
    // There is nothing on the server to change for such a message, so no operation is queued and
    // no drain is started.
    if (vocabulary::isLocalOnly(message.remoteId)) {
        co_await applyLocally(message, change);
        co_return;
    }
    // Recording must finish before the drain, which sends what is queued. The message is passed as
    // a copy because its accountId is still needed below. A failed record raises and skips the
    // drain, whereas a failed drain is logged by OperationReplay and does not reach the caller.
    co_await replay_->record(change, type, message, std::move(extraPayload));
    co_await replay_->drain(message.accountId);
}

QCoro::Task<> MessageActions::applyLocally(StoredMessage message, LocalChange change)
{
    auto store = co_await store_();
    co_await store->setMessageFlags(message.accountId, message.remoteId, change.flags);
    // An unset folder means that the message stays where it is, as when only its read flag
    // changes.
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
    // The reload waits for the change, so the list is read with the new state already in the
    // store. If the change raises, no reload takes place.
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
    // Read into a local before the message is moved from. It decides both the flag and the
    // operation type, so the two always agree: a starred message gives false and unstar.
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

namespace {

// What the server needs to move a message back into INBOX from `fromFolder`.
QVariantMap restorePayload(const StoredMessage& message, const QString& fromFolder)
{
    // The payload names both ends of the move: with fromFolder set to the trash, "mailbox" is the
    // inbox and "from" is the trash.
    QVariantMap payload{{QStringLiteral("mailbox"), vocabulary::folder::inbox}, {QStringLiteral("from"), fromFolder}};
    // Added only when the message has one, so the key is absent rather than empty otherwise.
    if (message.rfcMessageId)
        payload.insert(QStringLiteral("rfcMessageId"), *message.rfcMessageId);
    return payload;
}

// Drops the messages for which alreadyDone holds. It takes a plain function pointer, so the
// lambdas passed to it cannot capture, which is why the callers choose between two of them instead
// of capturing the wanted state.
std::vector<StoredMessage> without(std::vector<StoredMessage> messages, bool (*alreadyDone)(const StoredMessage&))
{
    std::erase_if(messages, alreadyDone);
    return messages;
}

}  // namespace

QCoro::Task<> MessageActions::restore(StoredMessage message, QString fromFolder)
{
    // Built before the call below, which moves the message away.
    QVariantMap payload = restorePayload(message, fromFolder);
    return changeAndReload(std::move(message), {.folder = vocabulary::folder::inbox}, OperationType::move,
                           std::move(payload));
}

QCoro::Task<> MessageActions::reportSpam(StoredMessage message)
{
    // Runs as soon as the method is called, before any store or server work, and stands in for the
    // reload that the other moves do.
    list_.hide(message.accountId, message.remoteId);
    return change(std::move(message), {.folder = vocabulary::folder::trash}, OperationType::markSpam);
}

// For two messages of account A and one of B this records three operations, then drains A once and
// B once. The change and the payload are made per message, since each operation owns its own copy.
QCoro::Task<> MessageActions::changeAll(std::vector<StoredMessage> messages, LocalChange change, OperationType type,
                                        PayloadFor payloadFor)
{
    // Collects only accounts that had something queued; a batch of purely local messages drains
    // none.
    QSet<QString> accounts;
    for (const StoredMessage& message : messages) {
        if (vocabulary::isLocalOnly(message.remoteId)) {
            co_await applyLocally(message, change);
            continue;
        }
        QVariantMap payload = payloadFor ? payloadFor(message) : QVariantMap{};
        co_await replay_->record(change, type, message, std::move(payload));
        accounts.insert(message.accountId);
    }
    for (const QString& accountId : accounts)
        co_await replay_->drain(accountId);
    // Reached even when the batch is empty, for instance after setReadAll has filtered out every
    // message.
    co_await list_.reload();
}

QCoro::Task<> MessageActions::setReadAll(std::vector<StoredMessage> messages, bool read)
{
    // Messages already in the wanted state are left out so that no needless operation is queued:
    // of three messages with one read, marking read queues two.
    auto changing = read ? without(std::move(messages), [](const StoredMessage& m) { return m.isRead; })
                         : without(std::move(messages), [](const StoredMessage& m) { return !m.isRead; });
    const LocalChange change{.flags = {.isRead = read}};
    co_await changeAll(std::move(changing), change, read ? OperationType::markRead : OperationType::markUnread);
}

QCoro::Task<> MessageActions::setStarredAll(std::vector<StoredMessage> messages, bool starred)
{
    // The same filter as in setReadAll, here on the star.
    auto changing = starred ? without(std::move(messages), [](const StoredMessage& m) { return m.isStarred; })
                            : without(std::move(messages), [](const StoredMessage& m) { return !m.isStarred; });
    const LocalChange change{.flags = {.isStarred = starred}};
    co_await changeAll(std::move(changing), change, starred ? OperationType::star : OperationType::unstar);
}

QCoro::Task<> MessageActions::archiveAll(std::vector<StoredMessage> messages)
{
    const LocalChange change{.folder = vocabulary::folder::archive};
    co_await changeAll(std::move(messages), change, OperationType::archive);
}

QCoro::Task<> MessageActions::deleteAll(std::vector<StoredMessage> messages)
{
    const LocalChange change{.folder = vocabulary::folder::trash};
    co_await changeAll(std::move(messages), change, OperationType::deleteMessage);
}

QCoro::Task<> MessageActions::restoreAll(std::vector<StoredMessage> messages, QString fromFolder)
{
    const LocalChange change{.folder = vocabulary::folder::inbox};
    // The lambda holds its own copy of fromFolder and builds a payload per message, because
    // rfcMessageId differs between them.
    co_await changeAll(std::move(messages), change, OperationType::move,
                       [fromFolder](const StoredMessage& message) { return restorePayload(message, fromFolder); });
}

QCoro::Task<> MessageActions::markAllRead(std::vector<StoredMessage> inbox, std::vector<QString> accountIds)
{
    // Named before the co_await: g++ 12 destroys a braced temporary of a
    // co_await expression twice.
    const LocalChange read{.flags = {.isRead = true}};
    for (const StoredMessage& message : inbox) {
        if (message.isRead)
            continue;
        // Queued without draining, so that a long inbox does not start a drain for each message.
        if (vocabulary::isLocalOnly(message.remoteId))
            co_await applyLocally(message, read);
        else
            co_await replay_->record(read, OperationType::markRead, message);
    }
    // Drains the accounts the caller names, not those found in the inbox. An operation of an
    // account left out of accountIds stays queued until that account is next drained.
    for (const QString& accountId : accountIds)
        co_await replay_->drain(accountId);
    co_await list_.reload();
}

}  // namespace fenro
