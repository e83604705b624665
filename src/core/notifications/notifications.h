#pragma once

#include "core/native/notifier.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace fenro {

// A message a notification is about, by its account and the provider's id.
struct NotifiedMessage {
    QString accountId;
    QString remoteId;

    bool operator==(const NotifiedMessage&) const = default;
};

// The new-mail notification: its text, the newest arrival (opened by a click
// on the notification) and whether it is the only arrival (only then does
// the notification offer "Archive").
struct NewMailNotice {
    QString text;
    std::optional<NotifiedMessage> newest{};
    bool single = false;
};

// What the user asks of a new-mail notification. The application connects
// these to its open-message route and to the mail controller.
class NotificationActivation final : public QObject {
    Q_OBJECT

signals:
    void openMessageRequested(const QString& accountId, const QString& remoteId);
    void archiveRequested(const QString& accountId, const QString& remoteId);
};

// The process's one activation object.
NotificationActivation& notificationActivation();

// Prepares desktop notifications for new mail over the session bus's
// notification service. Never fails: a failure only leaves notifications
// switched off.
QCoro::Task<> initNotifications();
// The same over the given notification service; replaces any earlier one.
QCoro::Task<> initNotifications(std::shared_ptr<Notifier> notifier);

// Shows the new-mail notification, titled "Fenro", in place of the previous
// one, with "Open" as its click and an "Archive" button for a single arrival.
// Does nothing when notifications are off; never fails and never waits.
void showNewMail(NewMailNotice notice);

// "One new message." for one, otherwise "<count> new messages.".
QString newMailText(int count);

}  // namespace fenro
