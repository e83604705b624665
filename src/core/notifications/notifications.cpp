#include "core/notifications/notifications.h"

#include "core/logging/log.h"
#include "core/notifications/freedesktop_notifier.h"

namespace fenro {
namespace {

const QString notificationTitle = QStringLiteral("Fenro");

// The one notification service of the process; `ready` only once it was
// prepared successfully.
struct NotificationService {
    std::shared_ptr<Notifier> notifier;
    bool ready = false;
};

NotificationService& processService()
{
    static NotificationService service;
    return service;
}

const QString openKey = QStringLiteral("default");
const QString archiveKey = QStringLiteral("archive");

Notification newMailNotification(const NewMailNotice& notice)
{
    Notification notification{.title = notificationTitle, .body = notice.text};
    if (!notice.newest)
        return notification;
    notification.actions.push_back({openKey, QStringLiteral("Open")});
    if (notice.single)
        notification.actions.push_back({archiveKey, QStringLiteral("Archive")});
    // Only the offered actions are carried out, whatever key the service reports.
    notification.onAction = [message = *notice.newest, archivable = notice.single](const QString& key) {
        if (key == openKey)
            emit notificationActivation().openMessageRequested(message.accountId, message.remoteId);
        else if (key == archiveKey && archivable)
            emit notificationActivation().archiveRequested(message.accountId, message.remoteId);
    };
    return notification;
}

QCoro::Task<> post(std::shared_ptr<Notifier> notifier, Notification notification)
{
    try {
        co_await notifier->show(std::move(notification));
    } catch (...) {
        // A notification that cannot be shown never disturbs mail handling.
        qCWarning(logNotify) << "notification not shown:" << currentFailureKind();
    }
}

}  // namespace

QCoro::Task<> initNotifications()
{
    return initNotifications(std::make_shared<FreedesktopNotifier>());
}

QCoro::Task<> initNotifications(std::shared_ptr<Notifier> notifier)
{
    NotificationService& service = processService();
    service = NotificationService{.notifier = notifier, .ready = false};
    try {
        co_await notifier->prepare();
        // Only mark ready if no later call replaced the service meanwhile.
        if (service.notifier == notifier)
            service.ready = true;
    } catch (...) {
        // Notifications simply stay off.
        qCWarning(logNotify) << "notifications unavailable:" << currentFailureKind();
    }
}

NotificationActivation& notificationActivation()
{
    static NotificationActivation activation;
    return activation;
}

void showNewMail(NewMailNotice notice)
{
    const NotificationService& service = processService();
    if (service.ready)
        post(service.notifier, newMailNotification(notice));
}

QString newMailText(int count)
{
    if (count == 1)
        return QStringLiteral("One new message.");
    return QStringLiteral("%1 new messages.").arg(count);
}

}  // namespace fenro
