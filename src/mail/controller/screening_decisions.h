#pragma once

#include "mail/controller/list_updates.h"
#include "store/queries/mail_sources.h"
#include "store/records/sender_rule.h"
#include "store/records/stored_message.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace fenro {

class MessageStore;

// The user's screening decisions on a message's sender: each saves a sender
// rule and settles the screening state of that one message; the rule decides
// the sender's later mail as it arrives.
//
// Of the store it uses only sender rules and message flags.
class ScreeningDecisions {
public:
    // Told, without waiting, of every decision; may be empty.
    using RuleDecided = std::function<void(QString accountId, SenderRule rule)>;

    ScreeningDecisions(StoreSource<MessageStore> store, ListUpdates list, RuleDecided ruleDecided);

    // Accepts or blocks the sender's address, or its whole domain, and
    // returns the rule saved.
    QCoro::Task<SenderRule> decide(StoredMessage message, bool accept, bool wholeDomain);
    // Drops the rule and puts the message back into screening.
    QCoro::Task<> undo(StoredMessage message, SenderRule rule);

private:
    StoreSource<MessageStore> store_;
    ListUpdates list_;
    RuleDecided ruleDecided_;
};

}  // namespace fenro
