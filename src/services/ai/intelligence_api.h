#pragma once

#include "net/cancel_token.h"
#include "services/ai/personal_provider.h"
#include "parsers/sse_event.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QNetworkAccessManager>
#include <QString>

#include <memory>
#include <optional>

namespace fenro {

// Client of the platform's AI service. Each call posts one request and yields
// the answer's events as they arrive. A refused request (any status but 200)
// raises ApiException; a transport failure or a cancellation raises
// NetworkException; a malformed stream raises FormatException.
class IntelligenceApi {
public:
    explicit IntelligenceApi(QString baseUrl);
    IntelligenceApi();  // the build-time AI service address
    ~IntelligenceApi();

    // Applies `instruction` to `content`.
    QCoro::AsyncGenerator<SseEvent> compose(QString accessToken, CancelToken cancel, QString instruction,
                                            std::optional<PersonalProvider> provider, QString content);
    // Rewrites `content`.
    QCoro::AsyncGenerator<SseEvent> improveWriting(QString accessToken, CancelToken cancel,
                                                   std::optional<PersonalProvider> provider, QString content);

private:
    QCoro::AsyncGenerator<SseEvent> stream(QString path, std::string body, QString accessToken, CancelToken cancel);

    QString baseUrl_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace fenro
