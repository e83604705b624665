#pragma once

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
};

}  // namespace fenro
