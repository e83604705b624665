#pragma once

#include "core/native/notifier.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace fenro {

// Desktop notifications over the session bus service
// org.freedesktop.Notifications. The id the service returns for one
// notification is passed as `replaces_id` of the next, so that only the
// latest stays on screen. A notification asked for while the previous call is
// still unanswered waits for that answer (only the latest such notification
// is shown), so it never goes out without the id it must replace. Actions are
// sent only when the service lists the "actions" capability; the service's
// ActionInvoked signal for the latest notification reaches its `onAction`.
class FreedesktopNotifier final : public QObject, public Notifier {
    Q_OBJECT

public:
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<> prepare() override;
    QCoro::Task<> show(Notification notification) override;

private slots:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

private:
    QCoro::Task<> notify(Notification notification);

    QDBusConnection bus_;
    bool actionsShown_ = false;
    uint lastId_ = 0;
    std::function<void(const QString&)> lastOnAction_;
    bool sending_ = false;
    std::optional<Notification> waiting_;
};

}  // namespace fenro
