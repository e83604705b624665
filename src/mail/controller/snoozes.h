#pragma once

#include "core/async/clock.h"
#include "mail/controller/list_updates.h"
#include "store/queries/mail_sources.h"
#include "store/records/stored_message.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace fenro {

class MessageStore;

// Snoozed messages: hidden in the "SNOOZED" folder until their wake time,
// then back in the inbox.
//
// Of the store it uses only snoozes and folders.
class Snoozes {
public:
    Snoozes(StoreSource<MessageStore> store, std::shared_ptr<Clock> clock, ListUpdates list);

    // Hides the message until `until`; it leaves the list at once.
    QCoro::Task<> snooze(StoredMessage message, QDateTime until);
    QCoro::Task<> unsnooze(StoredMessage message);
    // Returns every message of the named accounts whose wake time has come to
    // the inbox, and reloads the list when any woke.
    QCoro::Task<> wakeDue(std::vector<QString> accountIds);

private:
    StoreSource<MessageStore> store_;
    std::shared_ptr<Clock> clock_;
    ListUpdates list_;
};

}  // namespace fenro
