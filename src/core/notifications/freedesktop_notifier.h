#pragma once

#include "core/native/notifier.h"

#include <QDBusConnection>

#include <optional>

namespace fenro {

// Desktop notifications over the session bus service
// org.freedesktop.Notifications. The id the service returns for one
// notification is passed as `replaces_id` of the next, so that only the
// latest stays on screen. A notification asked for while the previous call is
// still unanswered waits for that answer (only the latest such text is
// shown), so it never goes out without the id it must replace.
class FreedesktopNotifier final : public Notifier {
public:
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<> prepare() override;
    QCoro::Task<> show(QString title, QString body) override;

private:
    struct Notice {
        QString title;
        QString body;
    };

    QCoro::Task<> notify(Notice notice);

    QDBusConnection bus_;
    uint lastId_ = 0;
    bool sending_ = false;
    std::optional<Notice> waiting_;
};

}  // namespace fenro
