/*
 * Turns notification signals into actions: an open request goes straight to the reader, while an
 * archive request is matched against the mail controller's current list and run as screen work.
 */
#include "main/notification_routes.h"

#include "core/logging/log.h"
#include "core/notifications/notifications.h"
#include "ui/inbox/message_route.h"
#include "mail/controller/mail_controller.h"
#include "main/app_container.h"

#include <algorithm>

namespace fenro {
namespace {

std::optional<StoredMessage> listedMessage(const MailController& mail, const QString& accountId,
                                           const QString& remoteId)
{
    const auto& messages = mail.state().messages;
    const auto found = std::find_if(messages.begin(), messages.end(), [&](const StoredMessage& message) {
        // Both parts are compared, as a remote id alone may recur in another account.
        return message.accountId == accountId && message.remoteId == remoteId;
    });
    if (found == messages.end())
        return std::nullopt;
    // Returned as a copy, which stays valid if the controller's list changes while the archive
    // runs.
    return *found;
}

}  // namespace

NotificationRoutes::NotificationRoutes(AppContainer& container, MessageRoute& reader,
                                       std::shared_ptr<Notices> notices, QObject* parent)
    : QObject(parent), container_(container), work_(this, logUi)
{
    work_.setNotices(std::move(notices));
    NotificationActivation& activation = notificationActivation();
    // With `reader` and `this` as receivers, Qt drops each connection when its receiver is
    // destroyed.
    connect(&activation, &NotificationActivation::openMessageRequested, &reader, &MessageRoute::openMessage);
    connect(&activation, &NotificationActivation::archiveRequested, this, &NotificationRoutes::archive);
}

void NotificationRoutes::archive(const QString& accountId, const QString& remoteId)
{
    auto mail = container_.mailController();
    auto message = listedMessage(*mail, accountId, remoteId);
    // The message may have left the list since the notification appeared; the request then ends
    // with a log entry.
    if (!message) {
        qCInfo(logUi) << "notified message is no longer listed";
        return;
    }
    work_.run("notified archive", mail->archive(std::move(*message)), QStringLiteral("Could not archive: "));
}

}  // namespace fenro
