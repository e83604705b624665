#pragma once

#include "ui/app/screen_work.h"

#include <QObject>
#include <QString>

#include <memory>

namespace fenro {

class AppContainer;
class MessageRoute;

// Carries out what the user asks of a new-mail notification: "Archive"
// archives the listed message through the mail controller; a click opens the
// message in the reader, wherever it is kept by then.
class NotificationRoutes final : public QObject {
    Q_OBJECT

public:
    NotificationRoutes(AppContainer& container, MessageRoute& reader, std::shared_ptr<Notices> notices,
                       QObject* parent = nullptr);

private:
    void archive(const QString& accountId, const QString& remoteId);

    AppContainer& container_;
    ScreenWork work_;
};

}  // namespace fenro
