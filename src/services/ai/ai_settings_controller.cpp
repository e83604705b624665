/*
 * Keeps the AI settings in memory in step with the secret vault and offers the user interface
 * texts and commands on top of them. Setters write to the vault first and then swap in a whole new
 * settings value, which also emits the change signal, so listeners see a change only after its
 * writes are done. Memory holds just the masked key; the plain one is read from the vault when a
 * request needs it. Commands that save and then switch mode depend on that order, because the mode
 * setter judges by the values in memory.
 */
#include "services/ai/ai_settings_controller.h"

#include "core/async/async_once.h"
#include "core/storage/secret_vault.h"
#include "core/storage/secure_store_keys.h"
#include "services/ai/ollama_local_provider.h"
#include "services/ai/mask_api_key.h"

#include <QVariantMap>

namespace fenro {
namespace {

const QString separator = QStringLiteral(" \u00b7 ");

// The mode a stored mode stands for once its prerequisite is checked.
AiProviderMode loadedMode(const std::optional<QString>& storedMode, bool hasKey, bool hasModel)
{
    // With nothing stored, or no recognised mode, the result is managed. A stored personal mode
    // without a key, or local mode without a model, also falls back to managed, but only in
    // memory: the stored mode is not rewritten.
    const std::optional<AiProviderMode> mode =
        storedMode ? enumFromName(aiProviderModeNames, *storedMode) : std::nullopt;
    if (mode == AiProviderMode::personal && hasKey)
        return AiProviderMode::personal;
    if (mode == AiProviderMode::local && hasModel)
        return AiProviderMode::local;
    return AiProviderMode::managed;
}

}  // namespace

AiSettingsController::AiSettingsController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      firstLoad_(std::make_unique<AsyncOnce<AiSettings>>([this]() -> QCoro::Task<std::shared_ptr<AiSettings>> {
          // The load fills `settings_`; the copy returned here only gives AsyncOnce its result.
          // loadedSettings() ignores that copy and reads `settings_`, so it also sees changes made
          // after the first load.
          co_await load();
          co_return std::make_shared<AiSettings>(settings_);
      }))
{
}

AiSettingsController::~AiSettingsController() = default;

void AiSettingsController::replace(AiSettings settings)
{
    // Assigned before the signal, because directly connected slots run inside the emit and must
    // find the new values.
    settings_ = std::move(settings);
    emit changed();
}

QString AiSettingsController::personalSubtitle() const
{
    // Shows the provider's stored value, such as "openai", and not its label from
    // providerChoices().
    if (settings_.maskedKey)
        return settings_.provider + separator + *settings_.maskedKey;
    return QStringLiteral("Use an OpenRouter, OpenAI, Anthropic, or Gemini account under its own terms.");
}

QString AiSettingsController::localSubtitle() const
{
    if (settings_.hasLocalEndpoint())
        return *settings_.localModel + separator + settings_.localUrl;
    return QStringLiteral("Run AI on this machine with Ollama; email text never leaves your device.");
}

QString AiSettingsController::defaultLocalUrl() const
{
    return AiSettings::defaultLocalUrl;
}

QVariantList AiSettingsController::providerChoices() const
{
    // The value, not the label, selects the vault entry of a provider's key. Changing a value
    // would cut off keys already stored under it, while a label can change freely.
    const std::pair<const char*, const char*> choices[] = {
        {"OpenRouter", "openrouter"}, {"OpenAI", "openai"}, {"Anthropic", "anthropic"}, {"Google Gemini", "gemini"}};
    QVariantList list;
    for (const auto& [label, value] : choices)
        list.append(QVariantMap{{QStringLiteral("label"), QString::fromLatin1(label)}, {QStringLiteral("value"), QString::fromLatin1(value)}});
    return list;
}

QCoro::Task<> AiSettingsController::load()
{
    // The provider is read first because it decides which key entry to read. The rest is gathered
    // in locals and applied in one step, so listeners get one signal and no half-loaded state.
    const std::optional<QString> storedProvider = co_await services_.secrets->read(secureKeys::aiProvider);
    const QString provider = storedProvider.value_or(AiSettings::defaultProvider);
    const std::optional<QString> storedMode = co_await services_.secrets->read(secureKeys::aiMode);
    const std::optional<QString> key = co_await services_.secrets->read(secureKeys::aiKey(provider));
    const std::optional<QString> url = co_await services_.secrets->read(secureKeys::aiLocalUrl);
    const std::optional<QString> model = co_await services_.secrets->read(secureKeys::aiLocalModel);
    // The key test covers the chosen provider only: a stored personal mode with provider "openai"
    // loads as managed when the only key belongs to "openrouter".
    replace({.mode = loadedMode(storedMode, key.has_value(), model.has_value()),
             .provider = provider,
             .maskedKey = key ? std::optional<QString>(maskApiKey(*key)) : std::nullopt,
             .localUrl = url.value_or(AiSettings::defaultLocalUrl),
             .localModel = model});
}

QCoro::Task<AiSettings> AiSettingsController::loadedSettings()
{
    co_await firstLoad_->get();
    co_return AiSettings(settings_);
}

QCoro::Task<bool> AiSettingsController::setMode(AiProviderMode mode)
{
    // The masked key in memory stands for a stored key. Managed mode has no precondition and is
    // not refused.
    const bool refused = (mode == AiProviderMode::personal && !settings_.maskedKey)
                         || (mode == AiProviderMode::local && !settings_.hasLocalEndpoint());
    if (refused)
        co_return false;
    co_await services_.secrets->write(secureKeys::aiMode, enumName(aiProviderModeNames, mode));
    replace(settings_.copyWith({.mode = mode}));
    co_return true;
}

QCoro::Task<> AiSettingsController::saveKey(QString provider, QString key)
{
    // The key goes in before the provider that refers to it. If the second write throws, the vault
    // still names the earlier provider and the settings in memory are unchanged.
    co_await services_.secrets->write(secureKeys::aiKey(provider), key);
    co_await services_.secrets->write(secureKeys::aiProvider, provider);
    replace(settings_.copyWith({.provider = provider, .maskedKey = std::make_optional(std::optional<QString>(maskApiKey(key)))}));
}

QCoro::Task<> AiSettingsController::deleteKey()
{
    // Only the current provider's key goes; keys saved for others stay in the vault. Managed mode
    // is stored too, as personal mode cannot work without a key.
    co_await services_.secrets->deleteKey(secureKeys::aiKey(settings_.provider));
    co_await services_.secrets->write(secureKeys::aiMode, enumName(aiProviderModeNames, AiProviderMode::managed));
    // The outer optional says that the field changes and the inner empty one is its new value. A
    // plain empty optional would mean "leave as it is" and keep the old mask.
    replace(settings_.copyWith({.mode = AiProviderMode::managed, .maskedKey = std::make_optional(std::optional<QString>())}));
}

QCoro::Task<> AiSettingsController::setLocalEndpoint(QString model, QString url)
{
    // Leaves the mode alone. A later switch to local mode passes its check because the model is in
    // memory by then.
    co_await services_.secrets->write(secureKeys::aiLocalUrl, url);
    co_await services_.secrets->write(secureKeys::aiLocalModel, model);
    replace(settings_.copyWith({.localUrl = url, .localModel = model}));
}

QCoro::Task<std::optional<PersonalProvider>> AiSettingsController::personalProviderForRequest()
{
    if (settings_.mode != AiProviderMode::personal)
        co_return std::nullopt;
    // Copied before the wait, so the provider and the key returned belong together even if the
    // settings change during the read.
    const QString provider = settings_.provider;
    const std::optional<QString> key = co_await services_.secrets->read(secureKeys::aiKey(provider));
    if (!key)
        co_return std::nullopt;
    co_return std::optional<PersonalProvider>(PersonalProvider{.provider = provider, .apiKey = *key});
}

QString AiSettingsController::connectionTestMessage(const ProviderConnectionResult& result)
{
    if (result.ok)
        return QStringLiteral("Connected.");
    return result.message.value_or(QStringLiteral("Cannot connect."));
}

void AiSettingsController::requestLoad()
{
    // The task starts at the call and carries on after its handle is dropped, so this returns
    // without waiting for the vault. It bypasses `firstLoad_`, so each request reads the vault
    // again.
    load();
}

void AiSettingsController::chooseMode(const QString& mode)
{
    // A name that gives no mode is ignored. A refusal by setMode() is dropped as well, and no
    // change signal follows it.
    if (const std::optional<AiProviderMode> chosen = enumFromName(aiProviderModeNames, mode))
        setMode(*chosen);
}

void AiSettingsController::saveKeyAndUse(const QString& provider, const QString& key)
{
    // A blank key does nothing and leaves the stored one in place.
    if (!key.trimmed().isEmpty())
        runSaveKeyAndUse(provider, key.trimmed());
}

QCoro::Task<> AiSettingsController::runSaveKeyAndUse(QString provider, QString key)
{
    // The key must come first: saveKey() puts the mask in memory, and setMode() refuses personal
    // mode without it. The hook runs last, when key and mode are both stored.
    co_await saveKey(provider, std::move(key));
    co_await setMode(AiProviderMode::personal);
    if (services_.keySaved)
        services_.keySaved(provider);
}

void AiSettingsController::removeKey()
{
    runRemoveKey();
}

QCoro::Task<> AiSettingsController::runRemoveKey()
{
    // Remembered before the deletion, so the hook names the provider whose key was current when
    // the removal began.
    const QString provider = settings_.provider;
    co_await deleteKey();
    if (services_.keyRemoved)
        services_.keyRemoved(provider);
}

void AiSettingsController::saveLocalEndpointAndUse(const QString& model, const QString& url)
{
    // Both fields are required; if either is blank, nothing is saved and the mode stays.
    if (!model.trimmed().isEmpty() && !url.trimmed().isEmpty())
        runSaveLocalEndpoint(model.trimmed(), url.trimmed());
}

QCoro::Task<> AiSettingsController::runSaveLocalEndpoint(QString model, QString url)
{
    co_await setLocalEndpoint(std::move(model), std::move(url));
    co_await setMode(AiProviderMode::local);
}

void AiSettingsController::testConnection(const QString& url)
{
    runTestConnection(url.trimmed());
}

QCoro::Task<> AiSettingsController::runTestConnection(QString url)
{
    // Tests the address passed in, which need not be the saved one, and stores nothing. The
    // provider object lives in the coroutine frame until the answer arrives.
    OllamaLocalProvider local(std::move(url));
    const ProviderConnectionResult result = co_await local.testConnection();
    emit connectionTested(connectionTestMessage(result));
}

}  // namespace fenro
