#pragma once

#include "ui/app/app_router.h"
#include "ui/app/app_scope.h"
#include "ui/app/local_only_network_factory.h"
#include "core/native/native_services.h"
#include "ui/composer/composer_launcher.h"
#include "ui/inbox/message_route.h"
#include "ui/shell/session_account_source.h"
#include "main/app_container.h"
#include "main/notification_routes.h"

#include <QCoro/QCoroTask>
#include <QQmlApplicationEngine>

class QQuickWindow;

namespace fenro {

// The application proper: its one service container, the router and the QML
// engine that draws the frame. The host creates it after the toolkit is up.
class FenroApplication {
public:
    // `builders` replace the production services (tests give their own); the
    // host's `natives`, where given, take the place of the matching defaults.
    explicit FenroApplication(AppContainer::Builders builders = AppContainer::productionBuilders(),
                              NativeServices natives = {});
    ~FenroApplication();
    FenroApplication(const FenroApplication&) = delete;
    FenroApplication& operator=(const FenroApplication&) = delete;

    // The start sequence: prepare notifications, then mount the root frame.
    // Throws when the frame cannot be loaded.
    QCoro::Task<> start();

    QQuickWindow* window() const;
    AppContainer& container() { return container_; }
    AppRouter& router() { return router_; }
    AppScope& scope() { return scope_; }
    ComposerLauncher& composer() { return *composer_; }
    // The one way to open a message in the reader by its key.
    MessageRoute& reader() { return *reader_; }

private:
    void mountFrame();

    std::shared_ptr<Notifier> notifier_;
    AppContainer container_;
    AppRouter router_;
    AppScope scope_;
    std::unique_ptr<ComposerLauncher> composer_;
    std::unique_ptr<MessageRoute> reader_;
    std::unique_ptr<SessionAccountSource> accountSource_;
    std::unique_ptr<NotificationRoutes> notificationRoutes_;
    LocalOnlyNetworkFactory networkFactory_;
    QQmlApplicationEngine engine_;
};

}  // namespace fenro
