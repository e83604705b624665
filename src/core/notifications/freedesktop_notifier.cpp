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
}

QCoro::Task<> FreedesktopNotifier::show(QString title, QString body)
{
    waiting_ = Notice{std::move(title), std::move(body)};
    if (sending_)
        co_return;  // the running call sends it once its answer is in
    sending_ = true;
    std::exception_ptr failure;
    while (waiting_ && !failure) {
        Notice next = *std::exchange(waiting_, std::nullopt);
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

QCoro::Task<> FreedesktopNotifier::notify(Notice notice)
{
    QDBusMessage call = callTo(QStringLiteral("Notify"));
    call << applicationName << lastId_ << QString() << notice.title << notice.body << QStringList() << QVariantMap()
         << serverDefaultTimeout;
    QDBusPendingReply<uint> reply = bus_.asyncCall(call);
    co_await reply;
    throwOnError(reply);
    lastId_ = reply.value();
}

}  // namespace fenro
