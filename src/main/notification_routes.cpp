#include "main/notification_routes.h"

#include "ui/app/notice_center.h"
#include "core/logging/error_text.h"
#include "core/logging/log.h"
#include "core/notifications/notifications.h"
#include "ui/inbox/message_route.h"
#include "mail/controller/mail_controller.h"
#include "main/app_container.h"

#include <QPointer>

#include <algorithm>

namespace fenro {
namespace {

std::optional<StoredMessage> listedMessage(const MailController& mail, const QString& accountId,
                                           const QString& remoteId)
{
    const auto& messages = mail.state().messages;
    const auto found = std::find_if(messages.begin(), messages.end(), [&](const StoredMessage& message) {
        return message.accountId == accountId && message.remoteId == remoteId;
    });
    if (found == messages.end())
        return std::nullopt;
    return *found;
}

QCoro::Task<> archiveListed(std::shared_ptr<MailController> mail, StoredMessage message, QPointer<NoticeCenter> notices)
{
    std::optional<QString> failure;
    try {
        co_await mail->archive(std::move(message));
    } catch (const std::exception& refused) {
        failure = errorText(refused);
    }
    if (failure && notices)
        notices->show(QStringLiteral("Could not archive: ") + *failure);
}

}  // namespace

NotificationRoutes::NotificationRoutes(AppContainer& container, MessageRoute& reader, NoticeCenter& notices,
                                       QObject* parent)
    : QObject(parent), container_(container), notices_(notices)
{
    NotificationActivation& activation = notificationActivation();
    connect(&activation, &NotificationActivation::openMessageRequested, &reader, &MessageRoute::openMessage);
    connect(&activation, &NotificationActivation::archiveRequested, this, &NotificationRoutes::archive);
}

void NotificationRoutes::archive(const QString& accountId, const QString& remoteId)
{
    auto mail = container_.mailController();
    auto message = listedMessage(*mail, accountId, remoteId);
    if (!message) {
        qCInfo(logUi) << "notified message is no longer listed";
        return;
    }
    archiveListed(std::move(mail), std::move(*message), &notices_);
}

}  // namespace fenro
