#pragma once

#include <QObject>
#include <QString>

namespace fenro {

class AppContainer;
class NoticeCenter;

// Carries out what the user asks of a new-mail notification: "Archive"
// archives the message through the mail controller; a click shows the
// message in the reader pane. A message that left the list meanwhile is
// left alone.
class NotificationRoutes final : public QObject {
    Q_OBJECT

public:
    NotificationRoutes(AppContainer& container, NoticeCenter& notices, QObject* parent = nullptr);

private:
    void openMessage(const QString& accountId, const QString& remoteId);
    void archive(const QString& accountId, const QString& remoteId);

    AppContainer& container_;
    NoticeCenter& notices_;
};

}  // namespace fenro
