#pragma once

#include "store/records/correspondent.h"
#include "store/records/sender_rule.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <vector>

namespace fenro {

// What screening decides by: the account's sender rules and the addresses it
// already corresponds with. Failures are raised to the caller.
class SenderRuleStore {
public:
    virtual ~SenderRuleStore() = default;

    virtual QCoro::Task<std::vector<SenderRule>> senderRules(QString accountId) = 0;
    virtual QCoro::Task<> saveSenderRule(QString accountId, SenderRule rule) = 0;
    virtual QCoro::Task<> deleteSenderRule(QString accountId, SenderRule rule) = 0;
    // Everyone the account has sent mail to (the To and Cc addresses of its
    // "SENT" folder), normalized, and the addresses otherwise known.
    virtual QCoro::Task<QSet<QString>> knownCorrespondents(QString accountId) = 0;
    // Up to `limit` people of every account's mail whose address or name
    // holds `text`, ranked as rankCorrespondents says: the senders of
    // received mail and the recipients of sent mail.
    virtual QCoro::Task<std::vector<Correspondent>> correspondentsMatching(QString text, int limit) = 0;
};

}  // namespace fenro
