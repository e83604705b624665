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

QCoro::Task<> post(std::shared_ptr<Notifier> notifier, QString text)
{
    try {
        co_await notifier->show(notificationTitle, text);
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

void showNewMail(QString text)
{
    const NotificationService& service = processService();
    if (service.ready)
        post(service.notifier, std::move(text));
}

QString newMailText(int count)
{
    if (count == 1)
        return QStringLiteral("One new message.");
    return QStringLiteral("%1 new messages.").arg(count);
}

}  // namespace fenro
