#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace fenro {

// The desktop notification service of the host. Each shown notification
// replaces the one shown before it instead of stacking. Failures are raised.
class Notifier {
public:
    virtual ~Notifier() = default;

    // Connects to the service; raises when it is not available.
    virtual QCoro::Task<> prepare() = 0;
    // Shows `body` under `title` in place of the previous notification.
    virtual QCoro::Task<> show(QString title, QString body) = 0;
};

}  // namespace fenro
