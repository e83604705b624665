#pragma once

#include "net/cancel_token.h"
#include "services/ai/ai_settings.h"
#include "parsers/local_generation.h"
#include "services/ai/personal_provider.h"
#include "parsers/sse_event.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace fenro {

// What the composer's writing assistance needs from the platform sign-in,
// the AI settings and the AI clients. The application wires it to the
// session, the settings controller and the real clients; tests give fakes.
class WritingAssistanceServices : public QObject {
    Q_OBJECT

public:
    using Json = nlohmann::ordered_json;

    // Platform sign-in
    virtual bool signedIn() const = 0;
    // The signed-in account's AI credits, when its overview is known.
    virtual std::optional<qint64> creditBalance() const = 0;
    virtual QCoro::Task<QString> intelligenceAccessToken() = 0;
    virtual QCoro::Task<> refreshAccount() = 0;
    virtual QCoro::Task<std::vector<Json>> composeActions() = 0;
    virtual QCoro::Task<Json> createComposeAction(QString instruction, QString name) = 0;

    // AI settings
    // The settings as stored, read from the store first when they have not
    // been yet, so that no request goes out under a mode the user left.
    virtual QCoro::Task<AiSettings> settings() = 0;
    // The user's own key, in the personal mode only; read per request.
    virtual QCoro::Task<std::optional<PersonalProvider>> personalProviderForRequest() = 0;

    // AI clients
    virtual QCoro::AsyncGenerator<SseEvent> compose(QString accessToken, CancelToken cancel, QString instruction,
                                                    std::optional<PersonalProvider> provider, QString content) = 0;
    virtual QCoro::AsyncGenerator<SseEvent> improveWriting(QString accessToken, CancelToken cancel,
                                                           std::optional<PersonalProvider> provider,
                                                           QString content) = 0;
    virtual QCoro::AsyncGenerator<LocalGenerationEvent> generateLocally(QString localUrl,
                                                                        LocalGenerationRequest request) = 0;

signals:
    // The sign-in or its account overview changed.
    void sessionChanged();
};

}  // namespace fenro
