/*
 * Passes the requests of the writing assistance on to the session, the settings, the platform
 * client or the AI client, and holds no state besides the pointers to them. The asynchronous
 * methods hand back the called object's task or stream as it is, except generateLocally(), which
 * is a coroutine with a client of its own for each stream.
 */
#include "ui/composer/session_writing_assistance.h"

#include "services/platform/platform_api.h"
#include "services/platform/session_controller.h"
#include "services/ai/intelligence_api.h"
#include "services/ai/ollama_local_provider.h"
#include "services/ai/ai_settings_controller.h"

namespace fenro {

// All four services have to be set, since the methods dereference them without a test.
SessionWritingAssistance::SessionWritingAssistance(Services services)
    : services_(std::move(services))
{
    // One signal is connected straight to the other, so listeners need not know the session
    // controller.
    connect(services_.session.get(), &SessionController::changed, this, &WritingAssistanceServices::sessionChanged);
}

SessionWritingAssistance::~SessionWritingAssistance() = default;

bool SessionWritingAssistance::signedIn() const
{
    return services_.session->isSignedIn();
}

std::optional<qint64> SessionWritingAssistance::creditBalance() const
{
    const auto session = services_.session->session();
    // No value means the balance is unknown, which callers can tell apart from a balance of 0.
    if (!session || !session->account)
        return std::nullopt;
    return session->account->creditBalance;
}

QCoro::Task<QString> SessionWritingAssistance::intelligenceAccessToken()
{
    return services_.session->intelligenceAccessToken();
}

QCoro::Task<> SessionWritingAssistance::refreshAccount()
{
    return services_.session->refreshAccount();
}

QCoro::Task<std::vector<WritingAssistanceServices::Json>> SessionWritingAssistance::composeActions()
{
    return services_.platformApi->composeActions();
}

QCoro::Task<WritingAssistanceServices::Json> SessionWritingAssistance::createComposeAction(QString instruction,
                                                                                          QString name)
{
    return services_.platformApi->createComposeAction(std::move(instruction), std::move(name));
}

QCoro::Task<AiSettings> SessionWritingAssistance::settings()
{
    return services_.aiSettings->loadedSettings();
}

QCoro::Task<std::optional<PersonalProvider>> SessionWritingAssistance::personalProviderForRequest()
{
    return services_.aiSettings->personalProviderForRequest();
}

QCoro::AsyncGenerator<SseEvent> SessionWritingAssistance::compose(QString accessToken, CancelToken cancel,
                                                                  QString instruction,
                                                                  std::optional<PersonalProvider> provider,
                                                                  QString content)
{
    return services_.intelligenceApi->compose(std::move(accessToken), std::move(cancel), std::move(instruction),
                                              std::move(provider), std::move(content));
}

QCoro::AsyncGenerator<SseEvent> SessionWritingAssistance::improveWriting(QString accessToken, CancelToken cancel,
                                                                         std::optional<PersonalProvider> provider,
                                                                         QString content)
{
    return services_.intelligenceApi->improveWriting(std::move(accessToken), std::move(cancel), std::move(provider),
                                                     std::move(content));
}

// This has to be a coroutine: returning the client's stream directly would destroy the client
// before the first event was read. The parameters are taken by value so that they live in the
// coroutine's frame, and nothing runs until the caller awaits begin().
QCoro::AsyncGenerator<LocalGenerationEvent> SessionWritingAssistance::generateLocally(QString localUrl,
                                                                                      LocalGenerationRequest request)
{
    // The client lives as long as its stream: destroying the stream aborts the request.
    OllamaLocalProvider client(std::move(localUrl));
    // Declared after the client, so the stream is destroyed before the client it came from.
    auto events = client.generate(std::move(request));
    for (auto event = co_await events.begin(); event != events.end(); co_await ++event)
        co_yield *event;
}

}  // namespace fenro
