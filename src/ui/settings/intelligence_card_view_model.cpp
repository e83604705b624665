/*
 * Holds the shared AI settings and decides what a click on a mode tile does. The rule itself is
 * the static outcomeOf(), which depends on its arguments alone; clickTile() feeds it the current
 * settings and either switches the mode or names the dialog to open.
 */
#include "ui/settings/intelligence_card_view_model.h"

#include "services/ai/ai_settings_controller.h"
#include "ui/app/app_scope.h"
#include "ui/app/screen_services.h"

namespace fenro {

IntelligenceCardViewModel::IntelligenceCardViewModel(QObject* parent) : ScopedViewModel(parent) {}

void IntelligenceCardViewModel::bindScope(AppScope& scope)
{
    setSettings(scope.services().aiSettings());
}

void IntelligenceCardViewModel::setSettings(std::shared_ptr<AiSettingsController> settings)
{
    settings_ = std::move(settings);
    // Sent before the load is requested, so bindings already point at the new settings when
    // loading changes them.
    emit settingsChanged();
    if (settings_)
        settings_->requestLoad();
}

QObject* IntelligenceCardViewModel::settings() const
{
    return settings_.get();
}

IntelligenceCardViewModel::TileOutcome IntelligenceCardViewModel::outcomeOf(const QString& mode, bool hasKey,
                                                                            bool hasLocalEndpoint)
{
    // Each mode is held back only by its own prerequisite: "personal" without a key asks for the
    // key whatever the endpoint, and a mode other than these two switches at once.
    if (mode == QLatin1String("personal") && !hasKey)
        return TileOutcome::keyDialog;
    if (mode == QLatin1String("local") && !hasLocalEndpoint)
        return TileOutcome::endpointDialog;
    return TileOutcome::switchMode;
}

QString IntelligenceCardViewModel::clickTile(const QString& mode)
{
    // Without settings the answer is "" as well, so an empty answer means no dialog, not
    // necessarily a switch.
    if (!settings_)
        return {};
    switch (outcomeOf(mode, settings_->hasKey(), settings_->hasLocalEndpoint())) {
    case TileOutcome::keyDialog:
        return QStringLiteral("key");
    case TileOutcome::endpointDialog:
        return QStringLiteral("endpoint");
    case TileOutcome::switchMode:
        settings_->chooseMode(mode);
        return {};
    }
    return {};
}

}  // namespace fenro
