/*
 * Looks a stored message up by its key and makes it the inbox's selection. Both public entry
 * points end in one coroutine, run through work_, which selects the message, routes to the inbox
 * and then emits opened. A lookup that finds nothing and one that fails each leave a notice of
 * their own.
 */
#include "ui/inbox/message_route.h"

#include "ui/app/app_router.h"
#include "ui/app/screen_services.h"
#include "core/logging/log.h"
#include "ui/inbox/selected_message.h"
#include "mail/controller/mail_controller.h"

#include <QJSEngine>
#include <QPointer>

namespace fenro {
namespace {

// Becomes null by itself when the route is destroyed, so installed() cannot return a dangling
// pointer.
QPointer<MessageRoute> installedRoute;

const QString inboxLocation = QStringLiteral("/inbox");

}  // namespace

MessageRoute::MessageRoute(ScreenServices& services, AppRouter& router, std::shared_ptr<Notices> notices,
                           QObject* parent)
    : QObject(parent), services_(services), router_(router), work_(this, logUi)
{
    work_.setNotices(std::move(notices));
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
    // Without explicit C++ ownership the QML engine would take the singleton over and could delete
    // it.
    QJSEngine::setObjectOwnership(installedRoute, QJSEngine::CppOwnership);
    return installedRoute;
}

void MessageRoute::openMessage(const QString& accountId, const QString& remoteId)
{
    openFound(accountId, remoteId, {});
}

void MessageRoute::openFound(const QString& accountId, const QString& remoteId, std::vector<QString> matched)
{
    work_.run("message lookup", open(accountId, remoteId, std::move(matched)), [this](const QString&) {
        work_.notify({.text = QObject::tr("This message could not be opened.")});
    });
}

// Takes its arguments by value: they are used after the suspension, when the caller's references
// may be gone.
QCoro::Task<> MessageRoute::open(QString accountId, QString remoteId, std::vector<QString> matched)
{
    const std::shared_ptr<MailController> mail = services_.mailController();
    const std::optional<StoredMessage> found = co_await work_.guard(mail->findMessage(accountId, remoteId));
    if (!found) {
        work_.notify({.text = QObject::tr("This message is no longer on this device.")});
        co_return;
    }
    // Selecting comes before routing, so the read request is already pending when the inbox comes
    // up.
    services_.selectedMessage()->selectToRead(*found, std::move(matched));
    router_.go(inboxLocation);
    emit opened(accountId, remoteId);
}

}  // namespace fenro
