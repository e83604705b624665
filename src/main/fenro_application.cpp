#include "main/fenro_application.h"

#include "core/notifications/notifications.h"

#include <QQuickWindow>
#include <stdexcept>

namespace fenro {
namespace {

const QUrl frameUrl(QStringLiteral("qrc:/Fenro/qml/app/FenroApp.qml"));

}  // namespace

FenroApplication::FenroApplication(AppContainer::Builders builders)
    : container_(std::move(builders)), scope_(container_, router_)
{
    AppScope::install(&scope_);
    engine_.addImportPath(QStringLiteral("qrc:/"));
}

FenroApplication::~FenroApplication() = default;

QCoro::Task<> FenroApplication::start()
{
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
