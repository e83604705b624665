#include "ui/inbox/message_route.h"

#include "ui/app/app_router.h"
#include "ui/app/notice_center.h"
#include "ui/app/screen_services.h"
#include "core/logging/log.h"
#include "ui/inbox/selected_message.h"
#include "mail/controller/mail_controller.h"

#include <QJSEngine>
#include <QPointer>

namespace fenro {
namespace {

QPointer<MessageRoute> installedRoute;

const QString inboxLocation = QStringLiteral("/inbox");

}  // namespace

MessageRoute::MessageRoute(ScreenServices& services, AppRouter& router, NoticeCenter& notices, QObject* parent)
    : QObject(parent), services_(services), router_(router), notices_(notices)
{
}

MessageRoute::~MessageRoute() = default;

void MessageRoute::install(MessageRoute* route)
{
    installedRoute = route;
}

MessageRoute* MessageRoute::installed()
{
    return installedRoute;
}

MessageRoute* MessageRoute::create(QQmlEngine*, QJSEngine*)
{
    Q_ASSERT_X(installedRoute, "MessageRoute", "install a route before loading QML");
    QJSEngine::setObjectOwnership(installedRoute, QJSEngine::CppOwnership);
    return installedRoute;
}

void MessageRoute::openMessage(const QString& accountId, const QString& remoteId)
{
    open(accountId, remoteId, {});
}

void MessageRoute::openFound(const QString& accountId, const QString& remoteId, std::vector<QString> matched)
{
    open(accountId, remoteId, std::move(matched));
}

QCoro::Task<> MessageRoute::open(QString accountId, QString remoteId, std::vector<QString> matched)
{
    QPointer<MessageRoute> self(this);
    const std::shared_ptr<MailController> mail = services_.mailController();
    std::optional<StoredMessage> found;
    try {
        found = co_await mail->findMessage(accountId, remoteId);
    } catch (...) {
        qCWarning(logUi) << "message to open not looked up:" << currentFailureKind();
        if (self)
            notices_.show(QObject::tr("This message could not be opened."));
        co_return;
    }
    if (!self)
        co_return;
    if (!found) {
        notices_.show(QObject::tr("This message is no longer on this device."));
        co_return;
    }
    services_.selectedMessage()->selectToRead(*found, std::move(matched));
    router_.go(inboxLocation);
    emit opened(accountId, remoteId);
}

}  // namespace fenro
