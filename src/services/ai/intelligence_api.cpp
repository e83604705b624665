/*
 * Posts a text to the AI service and hands back the answer as a stream of events. The two public
 * calls differ in their path and JSON body; both end in one shared coroutine that sends the
 * request, judges the status and passes the parsed events on. Bodies are built at the call, while
 * sending belongs to the stream the caller iterates. The network manager is shared by the calls of
 * one client, so the client must outlive its streams.
 */
#include "services/ai/intelligence_api.h"

#include "core/config/build_config.h"
#include "parsers/format_exception.h"
#include "net/network_exception.h"
#include "net/reply_lines.h"
#include "parsers/json_fields.h"
#include "services/platform/api_exception.h"
#include "parsers/sse_event_parser.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace fenro {

namespace {

constexpr int streamingStatus = 200;

// Starts from general texts and replaces what the body supplies: {"error": {"code": "busy"}} gives
// the code "busy" with the default message. A body that is not JSON keeps both defaults, while
// JSON of the wrong shape throws FormatException instead of returning.
ApiException refusal(const QByteArray& body)
{
    QString code = QStringLiteral("provider_error");
    QString message = QStringLiteral("The AI request failed.");
    const auto parsed = json::tryParse(body.toStdString());
    if (parsed) {
        if (!parsed->is_object())
            throw FormatException(QStringLiteral("The AI service's error answer is not a JSON object."));
        const auto error = parsed->find("error");
        if (error != parsed->end()) {
            if (!error->is_object())
                throw FormatException(QStringLiteral("The AI service's \"error\" is not an object."));
            code = json::optionalText(*error, "code").value_or(code);
            message = json::optionalText(*error, "message").value_or(message);
            json::optionalText(*error, "request_id");
        }
    }
    return ApiException(code, message);
}

}  // namespace

IntelligenceApi::IntelligenceApi(QString baseUrl)
    : baseUrl_(std::move(baseUrl))
    , network_(std::make_unique<QNetworkAccessManager>())
{
    // The paths begin with a slash, so one trailing slash is dropped to avoid a double one when
    // they are joined.
    if (baseUrl_.endsWith(QLatin1Char('/')))
        baseUrl_.chop(1);
}

IntelligenceApi::IntelligenceApi()
    : IntelligenceApi(QString::fromLatin1(build_config::aiUrl))
{
}

IntelligenceApi::~IntelligenceApi() = default;

QCoro::AsyncGenerator<SseEvent> IntelligenceApi::compose(QString accessToken, CancelToken cancel, QString instruction,
                                                         std::optional<PersonalProvider> provider, QString content)
{
    json::Json body{{"content", json::text(content)}, {"instruction", json::text(instruction)}};
    // Without a personal key the body has no "provider" field at all, rather than a null one.
    if (provider)
        body["provider"] = provider->toJson();
    return stream(QStringLiteral("/v1/ai/compose"), body.dump(), std::move(accessToken), std::move(cancel));
}

QCoro::AsyncGenerator<SseEvent> IntelligenceApi::improveWriting(QString accessToken, CancelToken cancel,
                                                                std::optional<PersonalProvider> provider, QString content)
{
    json::Json body{{"content", json::text(content)}, {"preferences", json::Json::object()}};
    if (provider)
        body["provider"] = provider->toJson();
    return stream(QStringLiteral("/v1/ai/rewrite"), body.dump(), std::move(accessToken), std::move(cancel));
}

// The parameters are taken by value because a coroutine keeps them in its frame; references could
// dangle once the caller's expression ends.
QCoro::AsyncGenerator<SseEvent> IntelligenceApi::stream(QString path, std::string body, QString accessToken,
                                                        CancelToken cancel)
{
    QNetworkRequest request(QUrl(baseUrl_ + path));
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "text/event-stream");
    const ReplyPtr reply(network_->post(request, QByteArray::fromStdString(body)));
    // Tied to the token before the first wait, so that a cancellation also reaches a request whose
    // headers have not arrived.
    cancel.abortOnCancel(reply.get());

    co_await headersArrived(reply.get());
    const auto status = httpStatus(*reply);
    // No status means that no HTTP answer came, so there is no body to explain the failure and the
    // reply's own error is raised.
    if (!status)
        throw NetworkException::of(*reply);
    if (*status != streamingStatus) {
        // Headers can arrive before the body; the whole body is awaited so that the error JSON is
        // not parsed half read.
        co_await replyFinished(reply.get());
        throw refusal(reply->readAll());
    }
    QCORO_FOREACH(SseEvent event, parseSseEvents(replyLines(reply.get()))) {
        co_yield event;
    }
}

}  // namespace fenro
