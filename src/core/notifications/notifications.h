#pragma once

#include "core/native/notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace fenro {

// Prepares desktop notifications for new mail over the session bus's
// notification service. Never fails: a failure only leaves notifications
// switched off.
QCoro::Task<> initNotifications();
// The same over the given notification service; replaces any earlier one.
QCoro::Task<> initNotifications(std::shared_ptr<Notifier> notifier);

// Shows the new-mail notification, titled "Fenro", in place of the previous
// one. Does nothing when notifications are off; never fails and never waits.
void showNewMail(QString text);

// "One new message." for one, otherwise "<count> new messages.".
QString newMailText(int count);

}  // namespace fenro
