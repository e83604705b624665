/*
 * Talks to an Ollama server over HTTP, either to stream generated text or to see whether the
 * server answers. Both paths wait for the reply, read its status and treat a missing status as a
 * failure to connect. They report that differently: the generation throws, while the connection
 * test turns it into a message. Other statuses become the same text in both.
 */
#include "services/ai/ollama_local_provider.h"

#include "net/network_exception.h"
#include "net/reply_lines.h"
#include "parsers/json_fields.h"
#include "parsers/ollama_line_parser.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace fenro {

namespace {

constexpr int okStatus = 200;

QString refusedText(int status)
{
    return QString::fromUtf8("Ollama responded with %1.").arg(status);
}

}  // namespace

OllamaLocalProvider::OllamaLocalProvider(QString localUrl)
    : localUrl_(std::move(localUrl))
    , network_(std::make_unique<QNetworkAccessManager>())
{
}

OllamaLocalProvider::~OllamaLocalProvider() = default;

QCoro::AsyncGenerator<LocalGenerationEvent> OllamaLocalProvider::generate(LocalGenerationRequest request)
{
    // With "stream" on, Ollama answers with one JSON object per line, which the line parser below
    // relies on. "num_predict" limits the number of generated tokens.
    const json::Json body{
        {"model", json::text(request.model)},
        {"system", json::text(request.system)},
        {"prompt", json::text(request.prompt)},
        {"stream", true},
        {"options", {{"num_predict", request.numPredict}}},
    };
    QNetworkRequest post(QUrl(localUrl_ + QString::fromUtf8("/api/generate")));
    post.setRawHeader("Content-Type", "application/json");
    const ReplyPtr reply(network_->post(post, QByteArray::fromStdString(body.dump())));

    co_await headersArrived(reply.get());
    const auto status = httpStatus(*reply);
    if (!status)
        throw NetworkException::of(*reply);
    if (*status != okStatus) {
        co_await replyFinished(reply.get());
        LocalGenerationEvent refused = LocalFailed{refusedText(*status)};
        // The refusal travels as an ordinary event, so the consumer's loop sees it and then ends.
        // The server's error body is not read; a 404 gives "Ollama responded with 404."
        co_yield refused;
        co_return;
    }
    QCORO_FOREACH(LocalGenerationEvent event, parseOllamaLines(replyLines(reply.get()))) {
        co_yield event;
    }
}

QCoro::Task<ProviderConnectionResult> OllamaLocalProvider::testConnection()
{
    QNetworkRequest get(QUrl(localUrl_ + QString::fromUtf8("/api/tags")));
    get.setRawHeader("Accept", "application/json");
    const ReplyPtr reply(network_->get(get));
    co_await replyFinished(reply.get());
    const auto status = httpStatus(*reply);
    // Without a status the message carries Qt's error text, since the server itself said nothing.
    if (!status)
        co_return ProviderConnectionResult{.message = QString::fromUtf8("Cannot reach Ollama: ") + reply->errorString()};
    if (*status != okStatus)
        co_return ProviderConnectionResult{.message = refusedText(*status)};
    co_return ProviderConnectionResult::success();
}

}  // namespace fenro
