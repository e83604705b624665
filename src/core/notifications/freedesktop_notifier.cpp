#include "core/notifications/freedesktop_notifier.h"

#include <QCoro/QCoroDBusPendingReply>
#include <QDBusMessage>
#include <QDBusPendingReply>

#include <stdexcept>

namespace fenro {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString applicationName = QStringLiteral("Fenro");
// Let the notification server choose how long the notification stays.
constexpr int serverDefaultTimeout = -1;
// Start-up waits for the answer; a service that does not answer soon is taken as missing.
constexpr int prepareTimeoutMs = 3000;

QDBusMessage callTo(const QString& method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

template <typename... Results>
void throwOnError(const QDBusPendingReply<Results...>& reply)
{
    if (reply.isError())
        throw std::runtime_error(reply.error().message().toStdString());
}

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {}

QCoro::Task<> FreedesktopNotifier::prepare()
{
    if (!bus_.isConnected())
        throw std::runtime_error("The session bus is not available.");
    QDBusPendingReply<QStringList> reply = bus_.asyncCall(callTo(QStringLiteral("GetCapabilities")), prepareTimeoutMs);
    co_await reply;
    throwOnError(reply);
    actionsShown_ = reply.value().contains(QStringLiteral("actions"));
    // Only the owner of the service's name can send these signals.
    bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    bus_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

QCoro::Task<> FreedesktopNotifier::show(Notification notification)
{
    waiting_ = std::move(notification);
    if (sending_)
        co_return;  // the running call sends it once its answer is in
    sending_ = true;
    std::exception_ptr failure;
    while (waiting_ && !failure) {
        Notification next = *std::exchange(waiting_, std::nullopt);
        try {
            co_await notify(std::move(next));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    sending_ = false;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> FreedesktopNotifier::notify(Notification notification)
{
    // The service takes actions as a flat list: key, label, key, label, ….
    QStringList actions;
    if (actionsShown_) {
        for (const NotificationAction& action : notification.actions)
            actions << action.key << action.label;
    }
    QDBusMessage call = callTo(QStringLiteral("Notify"));
    call << applicationName << lastId_ << QString() << notification.title << notification.body << actions
         << QVariantMap() << serverDefaultTimeout;
    QDBusPendingReply<uint> reply = bus_.asyncCall(call);
    co_await reply;
    throwOnError(reply);
    lastId_ = reply.value();
    lastOnAction_ = nullptr;
    if (!actions.isEmpty())
        lastOnAction_ = std::move(notification.onAction);
}

void FreedesktopNotifier::actionInvoked(uint id, const QString& key)
{
    // An action of a notification that was replaced since is not ours to act on.
    if (id == lastId_ && lastOnAction_)
        lastOnAction_(key);
}

void FreedesktopNotifier::notificationClosed(uint id, uint)
{
    if (id == lastId_)
        lastOnAction_ = nullptr;
}

}  // namespace fenro
