#pragma once

#include "features/mail/controller/list_updates.h"
#include "features/mail/controller/mail_sources.h"
#include "features/mail/controller/operation_replay.h"
#include "features/mail/domain/message_store.h"
#include "features/mail/domain/stored_message.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace fenro {

class MailboxStore;

// The user's actions on messages. Each changes the local store first, then
// queues the change and replays it against the server at once; a change the
// server does not take stays queued, and the local change stands.
class MessageActions {
public:
    MessageActions(StoreSource<MailboxStore> store, OperationReplay replay, ListUpdates list);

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

private:
    QCoro::Task<> flagAndReplay(StoredMessage message, MessageFlagChanges changes, OperationType type);
    QCoro::Task<> moveAndReplay(StoredMessage message, QString folder, OperationType type);

    StoreSource<MailboxStore> store_;
    OperationReplay replay_;
    ListUpdates list_;
};

}  // namespace fenro
