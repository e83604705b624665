#pragma once

#include "parsers/local_generation.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>

#include <memory>

namespace fenro {

// Client of a user-run Ollama server at `localUrl` (scheme, host and port as
// stored; the API paths are appended to it).
class OllamaLocalProvider {
public:
    explicit OllamaLocalProvider(QString localUrl);
    ~OllamaLocalProvider();

    // Streams a generation. A status other than 200 yields one LocalFailed; a
    // failure to connect or to read raises NetworkException. Destroying the
    // stream aborts the request.
    QCoro::AsyncGenerator<LocalGenerationEvent> generate(LocalGenerationRequest request);

    // Asks the server for its models; never fails for network reasons.
    QCoro::Task<ProviderConnectionResult> testConnection();

private:
    QString localUrl_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace fenro
