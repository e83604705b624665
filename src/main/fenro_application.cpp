/*
 * Builds the application's objects in dependency order and brings up the QML frame. The
 * constructor lays the host's native services over the given builders, creates the container, then
 * the composer, reader and notification routes on top of it, and prepares the engine without
 * loading any QML. start() must follow: it awaits the notification setup, sets the AI settings
 * loading and mounts the frame.
 */
#include "main/fenro_application.h"

#include "core/logging/log.h"
#include "core/notifications/notifications.h"
#include "services/ai/ai_settings_controller.h"
#include "main/composer_wiring.h"

#include <QQuickWindow>
#include <stdexcept>

namespace fenro {
namespace {

const QUrl frameUrl(QStringLiteral("qrc:/Fenro/app/FenroApp.qml"));

AppContainer::Builders withNativeServices(AppContainer::Builders builders, const NativeServices& natives)
{
    // A null native leaves the builder that was passed in untouched.
    if (natives.secureStorage)
        builders.secureStorage = [storage = natives.secureStorage] { return storage; };
    if (natives.urlLauncher)
        builders.urlLauncher = natives.urlLauncher;
    if (natives.filePicker)
        builders.filePicker = natives.filePicker;
    return builders;
}

// Reads the AI settings as the application starts, so that the mode the user
// chose is in force before any screen or the composer looks at it.
QCoro::Task<> loadAiSettings(std::shared_ptr<AiSettingsController> settings)
{
    try {
        co_await settings->loadedSettings();
    } catch (...) {
        // The composer reads them again before its first request.
        qCWarning(logAi) << "AI settings not loaded at start:" << currentFailureKind();
    }
}

}  // namespace

FenroApplication::FenroApplication(AppContainer::Builders builders, NativeServices natives)
    : notifier_(natives.notifier),
      container_(withNativeServices(std::move(builders), natives)),
      scope_(container_, router_)
{
    AppScope::install(&scope_);
    composer_ = makeComposerLauncher(container_, scope_.sharedNotices());
    ComposerLauncher::install(composer_.get());
    reader_ = std::make_unique<MessageRoute>(container_, router_, scope_.sharedNotices());
    MessageRoute::install(reader_.get());
    accountSource_ = std::make_unique<SessionAccountSource>(container_.session());
    scope_.setSignedInAccountSource(accountSource_.get());
    notificationRoutes_ = std::make_unique<NotificationRoutes>(container_, *reader_, scope_.sharedNotices());
    engine_.setNetworkAccessManagerFactory(&networkFactory_);
    engine_.addImportPath(QStringLiteral("qrc:/"));
}

// Members are destroyed in reverse order of declaration, so the engine and its QML objects go
// first, while the container, router and network factory still exist.
FenroApplication::~FenroApplication() = default;

QCoro::Task<> FenroApplication::start()
{
    if (notifier_)
        co_await initNotifications(notifier_);
    else
        co_await initNotifications();
    // Not awaited, so a slow read does not hold up the frame; the coroutine catches its own
    // failures because nobody receives them here.
    loadAiSettings(container_.aiSettings());
    mountFrame();
}

void FenroApplication::mountFrame()
{
    engine_.load(frameUrl);
    // load() returns nothing, so a failure shows only as a missing root window.
    if (!window())
        throw std::runtime_error("The application frame could not be loaded.");
}

QQuickWindow* FenroApplication::window() const
{
    const auto roots = engine_.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

}  // namespace fenro
