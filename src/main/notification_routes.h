#pragma once

#include <QObject>
#include <QString>

namespace fenro {

class AppContainer;
class MessageRoute;
class NoticeCenter;

// Carries out what the user asks of a new-mail notification: "Archive"
// archives the listed message through the mail controller; a click opens the
// message in the reader, wherever it is kept by then.
class NotificationRoutes final : public QObject {
    Q_OBJECT

public:
    NotificationRoutes(AppContainer& container, MessageRoute& reader, NoticeCenter& notices,
                       QObject* parent = nullptr);

private:
    void archive(const QString& accountId, const QString& remoteId);

    AppContainer& container_;
    NoticeCenter& notices_;
};

}  // namespace fenro
