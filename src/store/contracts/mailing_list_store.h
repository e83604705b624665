#pragma once

#include "parsers/mailing_list.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace fenro {

// The mailing lists messages came through, and the lists the user has left.
// A list is named by its key (`UnsubscribeMethods::listKey`) within one
// account. Failures are raised to the caller.
class MailingListStore {
public:
    virtual ~MailingListStore() = default;

    // The list headers a stored message came with; none for a message that
    // came through no list, or that is not stored.
    virtual QCoro::Task<std::optional<MailingListHeaders>> mailingListOf(QString accountId, QString remoteId) = 0;
    virtual QCoro::Task<> noteListLeft(QString accountId, QString listKey, QDateTime at) = 0;
    // When the user left the list; none while they have not.
    virtual QCoro::Task<std::optional<QDateTime>> listLeftAt(QString accountId, QString listKey) = 0;
};

}  // namespace fenro
