#pragma once

#include "ui/app/scoped_view_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace fenro {

class AiSettingsController;

// The "Intelligence" card's tile rule: a tile switches to its mode when the
// mode's prerequisite is there, otherwise it asks for the prerequisite.
class IntelligenceCardViewModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* settings READ settings NOTIFY settingsChanged)

public:
    // What a click on a tile leads to.
    enum class TileOutcome { switchMode, keyDialog, endpointDialog };

    explicit IntelligenceCardViewModel(QObject* parent = nullptr);

    // Follows the settings and loads them from storage.
    void setSettings(std::shared_ptr<AiSettingsController> settings);
    QObject* settings() const;

    static TileOutcome outcomeOf(const QString& mode, bool hasKey, bool hasLocalEndpoint);

    // Switches to `mode` when it can; otherwise answers the dialog to open:
    // "key" or "endpoint". Answers "" after switching.
    Q_INVOKABLE QString clickTile(const QString& mode);

protected:
    // Binds the AI settings.
    void bindScope(AppScope& scope) override;

signals:
    void settingsChanged();

private:
    std::shared_ptr<AiSettingsController> settings_;
};

}  // namespace fenro
