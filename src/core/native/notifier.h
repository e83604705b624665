#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <vector>

namespace fenro {

// A button of a notification; `key` comes back when the user picks it. The
// key "default" is the notification's own click.
struct NotificationAction {
    QString key;
    QString label;
};

// One desktop notification.
struct Notification {
    QString title;
    QString body;
    // Offered only where the service shows actions.
    std::vector<NotificationAction> actions{};
    // Told the key of the action the user picks, while this notification is
    // the latest one.
    std::function<void(const QString& key)> onAction{};
};

// The desktop notification service of the host. Each shown notification
// replaces the one shown before it instead of stacking. Failures are raised.
class Notifier {
public:
    virtual ~Notifier() = default;

    // Connects to the service; raises when it is not available.
    virtual QCoro::Task<> prepare() = 0;
    // Shows `notification` in place of the previous one.
    virtual QCoro::Task<> show(Notification notification) = 0;
};

}  // namespace fenro
