#include "main/fenro_application.h"

#include "core/notifications/notifications.h"
#include "main/composer_wiring.h"

#include <QQuickWindow>
#include <stdexcept>

namespace fenro {
namespace {

const QUrl frameUrl(QStringLiteral("qrc:/Fenro/qml/app/FenroApp.qml"));

AppContainer::Builders withNativeServices(AppContainer::Builders builders, const NativeServices& natives)
{
    if (natives.secureStorage)
        builders.secureStorage = [storage = natives.secureStorage] { return storage; };
    if (natives.urlLauncher)
        builders.urlLauncher = natives.urlLauncher;
    if (natives.filePicker)
        builders.filePicker = natives.filePicker;
    return builders;
}

}  // namespace

FenroApplication::FenroApplication(AppContainer::Builders builders, NativeServices natives)
    : notifier_(natives.notifier),
      container_(withNativeServices(std::move(builders), natives)),
      scope_(container_, router_)
{
    AppScope::install(&scope_);
    composer_ = makeComposerLauncher(container_, *scope_.notices());
    ComposerLauncher::install(composer_.get());
    accountSource_ = std::make_unique<SessionAccountSource>(container_.session());
    scope_.setSignedInAccountSource(accountSource_.get());
    engine_.setNetworkAccessManagerFactory(&networkFactory_);
    engine_.addImportPath(QStringLiteral("qrc:/"));
}

FenroApplication::~FenroApplication() = default;

QCoro::Task<> FenroApplication::start()
{
    if (notifier_)
        co_await initNotifications(notifier_);
    else
        co_await initNotifications();
    mountFrame();
}

void FenroApplication::mountFrame()
{
    engine_.load(frameUrl);
    if (!window())
        throw std::runtime_error("The application frame could not be loaded.");
}

QQuickWindow* FenroApplication::window() const
{
    const auto roots = engine_.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

}  // namespace fenro
