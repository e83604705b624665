#pragma once

#include "mail/controller/list_updates.h"
#include "store/queries/mail_sources.h"
#include "mail/controller/operation_replay.h"
#include "store/contracts/message_store.h"
#include "store/records/stored_message.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

#include <vector>

namespace fenro {

class MailboxStore;

// The user's actions on messages. Each changes the local store and queues the
// change for the server in one write, then replays it at once; a change the
// server does not take stays queued, and the local change stands. A message
// that exists only locally (a recorded sent copy) changes locally only.
class MessageActions {
public:
    MessageActions(StoreSource<MailboxStore> store, std::shared_ptr<OperationReplay> replay, ListUpdates list);

    // Marks an opened message read, without reloading the list: the caller
    // reloads once it has the message's body.
    QCoro::Task<> markOpened(StoredMessage message);
    QCoro::Task<> setRead(StoredMessage message, bool read);
    QCoro::Task<> toggleStar(StoredMessage message);
    QCoro::Task<> archive(StoredMessage message);
    QCoro::Task<> deleteMessage(StoredMessage message);
    QCoro::Task<> restore(StoredMessage message, QString fromFolder);
    // Moves the message to the trash and drops it from the list at once.
    QCoro::Task<> reportSpam(StoredMessage message);
    // Reads every unread message of `inbox`, then drains each account once.
    QCoro::Task<> markAllRead(std::vector<StoredMessage> inbox, std::vector<QString> accountIds);

    // The same actions on several messages at once (the messages of one
    // conversation): each message that the action changes is changed and
    // queued, then each account is drained once and the list reloaded once.
    QCoro::Task<> setReadAll(std::vector<StoredMessage> messages, bool read);
    QCoro::Task<> setStarredAll(std::vector<StoredMessage> messages, bool starred);
    QCoro::Task<> archiveAll(std::vector<StoredMessage> messages);
    QCoro::Task<> deleteAll(std::vector<StoredMessage> messages);
    QCoro::Task<> restoreAll(std::vector<StoredMessage> messages, QString fromFolder);

private:
    using PayloadFor = std::function<QVariantMap(const StoredMessage&)>;
    QCoro::Task<> changeAll(std::vector<StoredMessage> messages, LocalChange change, OperationType type,
                            PayloadFor payloadFor = {});
    QCoro::Task<> change(StoredMessage message, LocalChange change, OperationType type, QVariantMap extraPayload = {});
    QCoro::Task<> changeAndReload(StoredMessage message, LocalChange local, OperationType type,
                                  QVariantMap extraPayload = {});
    QCoro::Task<> applyLocally(StoredMessage message, LocalChange change);

    StoreSource<MailboxStore> store_;
    std::shared_ptr<OperationReplay> replay_;
    ListUpdates list_;
};

}  // namespace fenro
