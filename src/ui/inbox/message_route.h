#pragma once

#include "ui/app/screen_work.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

class QJSEngine;
class QQmlEngine;

namespace fenro {

class AppRouter;
class ScreenServices;

// The one way to the reader: opens any stored message by its key (account
// and remote id), whatever folder it is in or wherever it sits in its
// conversation. Rows of every list, the search page, the command palette and
// notification clicks all come here. The message becomes the inbox's
// selection and the inbox is shown; the narrow layout opens its reader page
// for it. A message no longer stored leaves a notice instead. QML reaches it
// as the singleton `Reader`.
class MessageRoute : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Reader)
    QML_SINGLETON

public:
    MessageRoute(ScreenServices& services, AppRouter& router, std::shared_ptr<Notices> notices,
                 QObject* parent = nullptr);
    ~MessageRoute() override;

    // The instance QML gets as `Reader`; the application installs it before loading QML.
    static void install(MessageRoute* route);
    // The installed route, or null when the application has none (tests of single screens).
    static MessageRoute* installed();
    static MessageRoute* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // Opens a message a search found; the reader marks the folded texts it
    // was found by.
    void openFound(const QString& accountId, const QString& remoteId, std::vector<QString> matched);

public slots:
    void openMessage(const QString& accountId, const QString& remoteId);

signals:
    // The message is selected and its reader asked for.
    void opened(const QString& accountId, const QString& remoteId);

private:
    QCoro::Task<> open(QString accountId, QString remoteId, std::vector<QString> matched);

    ScreenServices& services_;
    AppRouter& router_;
    ScreenWork work_;
};

}  // namespace fenro
