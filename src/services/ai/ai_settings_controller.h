#pragma once

#include "services/ai/ai_settings.h"
#include "parsers/local_generation.h"
#include "services/ai/personal_provider.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <memory>
#include <optional>

namespace fenro {

class SecretVault;
template <typename T>
class AsyncOnce;

// Loads, changes and keeps the AI settings in the secure store. Every change
// is written before the state changes, so a storage failure leaves the state
// as it was and reaches the caller.
class AiSettingsController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString mode READ modeName NOTIFY changed)
    Q_PROPERTY(QString provider READ provider NOTIFY changed)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY changed)
    Q_PROPERTY(QString maskedKey READ maskedKey NOTIFY changed)
    Q_PROPERTY(QString localUrl READ localUrl NOTIFY changed)
    Q_PROPERTY(QString localModel READ localModel NOTIFY changed)
    Q_PROPERTY(bool hasLocalEndpoint READ hasLocalEndpoint NOTIFY changed)
    Q_PROPERTY(QString personalSubtitle READ personalSubtitle NOTIFY changed)
    Q_PROPERTY(QString localSubtitle READ localSubtitle NOTIFY changed)
    Q_PROPERTY(QString defaultLocalUrl READ defaultLocalUrl CONSTANT)
    Q_PROPERTY(QVariantList providerChoices READ providerChoices CONSTANT)

public:
    struct Services {
        std::shared_ptr<SecretVault> secrets{};
        // Optional: told, without waiting, after a personal key was saved or
        // removed, so that its backup follows.
        std::function<void(QString provider)> keySaved{};
        std::function<void(QString provider)> keyRemoved{};
    };

    explicit AiSettingsController(Services services, QObject* parent = nullptr);
    ~AiSettingsController() override;

    const AiSettings& settings() const { return settings_; }
    QString modeName() const { return enumName(aiProviderModeNames, settings_.mode); }
    QString provider() const { return settings_.provider; }
    bool hasKey() const { return settings_.maskedKey.has_value(); }
    QString maskedKey() const { return settings_.maskedKey.value_or(QString()); }
    QString localUrl() const { return settings_.localUrl; }
    QString localModel() const { return settings_.localModel.value_or(QString()); }
    bool hasLocalEndpoint() const { return settings_.hasLocalEndpoint(); }
    // "provider · masked key" when a key is stored, else the invitation.
    QString personalSubtitle() const;
    // "model · address" when a local model is set, else the invitation.
    QString localSubtitle() const;
    QString defaultLocalUrl() const;
    // The providers a key can be saved for: maps of "label" and "value".
    QVariantList providerChoices() const;

    QCoro::Task<> load();
    // The settings once they have been loaded: the first call loads them,
    // later ones wait for that load (a failed load is tried again).
    QCoro::Task<AiSettings> loadedSettings();
    // False, changing nothing, when the mode's prerequisite is missing.
    QCoro::Task<bool> setMode(AiProviderMode mode);
    QCoro::Task<> saveKey(QString provider, QString key);
    QCoro::Task<> deleteKey();
    QCoro::Task<> setLocalEndpoint(QString model, QString url);
    // The user's own key for a request: only in personal mode, read from the
    // store each time.
    QCoro::Task<std::optional<PersonalProvider>> personalProviderForRequest();

    // What the endpoint test shows: "Connected.", the failure's message, or
    // "Cannot connect.".
    static QString connectionTestMessage(const ProviderConnectionResult& result);

    // For the intelligence card; they start the operation and return at once.
    // Storage failures are not shown there.
    Q_INVOKABLE void requestLoad();
    Q_INVOKABLE void chooseMode(const QString& mode);
    // A blank key saves nothing; otherwise the trimmed key is saved, the mode
    // becomes personal and the key's backup follows.
    Q_INVOKABLE void saveKeyAndUse(const QString& provider, const QString& key);
    // Removes the current provider's key (falling back to managed) and its
    // backup.
    Q_INVOKABLE void removeKey();
    // Saves and switches to local only when both are non-blank after trimming.
    Q_INVOKABLE void saveLocalEndpointAndUse(const QString& model, const QString& url);
    // Emits `connectionTested` with the message to show; changes nothing.
    Q_INVOKABLE void testConnection(const QString& url);

signals:
    void changed();
    void connectionTested(const QString& message);

private:
    QCoro::Task<> runSaveKeyAndUse(QString provider, QString key);
    QCoro::Task<> runRemoveKey();
    QCoro::Task<> runSaveLocalEndpoint(QString model, QString url);
    QCoro::Task<> runTestConnection(QString url);
    void replace(AiSettings settings);

    Services services_;
    AiSettings settings_;
    std::unique_ptr<AsyncOnce<AiSettings>> firstLoad_;
};

}  // namespace fenro
