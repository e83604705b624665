#pragma once

#include "ui/composer/writing_assistance_services.h"

#include <memory>

namespace fenro {

class AiSettingsController;
class IntelligenceApi;
class PlatformApi;
class SessionController;

// The writing assistance of the running application: the platform sign-in,
// the AI settings, the platform client for custom actions, the AI service
// client and a local Ollama server at the address of the settings.
class SessionWritingAssistance final : public WritingAssistanceServices {
public:
    struct Services {
        std::shared_ptr<SessionController> session{};
        std::shared_ptr<AiSettingsController> aiSettings{};
        std::shared_ptr<PlatformApi> platformApi{};
        std::shared_ptr<IntelligenceApi> intelligenceApi{};
    };

    explicit SessionWritingAssistance(Services services);
    ~SessionWritingAssistance() override;

    bool signedIn() const override;
    std::optional<qint64> creditBalance() const override;
    QCoro::Task<QString> intelligenceAccessToken() override;
    QCoro::Task<> refreshAccount() override;
    QCoro::Task<std::vector<Json>> composeActions() override;
    QCoro::Task<Json> createComposeAction(QString instruction, QString name) override;
    QCoro::Task<AiSettings> settings() override;
    QCoro::Task<std::optional<PersonalProvider>> personalProviderForRequest() override;
    QCoro::AsyncGenerator<SseEvent> compose(QString accessToken, CancelToken cancel, QString instruction,
                                            std::optional<PersonalProvider> provider, QString content) override;
    QCoro::AsyncGenerator<SseEvent> improveWriting(QString accessToken, CancelToken cancel,
                                                   std::optional<PersonalProvider> provider, QString content) override;
    QCoro::AsyncGenerator<LocalGenerationEvent> generateLocally(QString localUrl,
                                                                LocalGenerationRequest request) override;

private:
    Services services_;
};

}  // namespace fenro
