/*
 * Sends HTTP requests to one service, attaching a bearer token where the request wants one. The
 * public calls differ in what they send and whether the reply is decoded as JSON, but all go
 * through exchange, which resolves the URL once and then loops over sendOnce. That loop renews a
 * refused token once and waits out throttling. An HTTP error status is returned to the caller as a
 * response; exceptions are raised for a disallowed link or a reply without any status.
 */
#include "net/bearer_json_client.h"

#include "parsers/format_exception.h"
#include "net/network_exception.h"
#include "net/reply_lines.h"
#include "net/retry_policy.h"
#include "parsers/json_fields.h"

#include <QCoro/QCoroTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>


namespace fenro {

namespace {

bool isAbsolute(const QString& path)
{
    return path.startsWith(QLatin1String("https://")) || path.startsWith(QLatin1String("http://"));
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

constexpr int unauthorised = 401;

}  // namespace

namespace detail {
void raiseUnreadableBody()
{
    throw FormatException(QStringLiteral("The server's answer is not JSON."));
}
}  // namespace detail

// `base_` has to read `baseUrl` before `basePath_` moves it away. Members are initialised in the
// order the class declares them, so `base_` must stay declared first.
BearerJsonClient::BearerJsonClient(QString baseUrl, TokenSource tokenSource, Headers headers)
    : base_(baseUrl, QUrl::StrictMode)
    , basePath_(std::move(baseUrl))
    , tokenSource_(std::move(tokenSource))
    , headers_(std::move(headers))
    , network_(std::make_unique<QNetworkAccessManager>())
{
    // Relative paths bring their own leading slash; keeping this one would give "v1//items".
    if (basePath_.endsWith(QLatin1Char('/')))
        basePath_.chop(1);
}

BearerJsonClient::~BearerJsonClient() = default;

QUrl BearerJsonClient::resolve(const QString& path, const Query& query, bool bearer) const
{
    QUrl url;
    if (isAbsolute(path)) {
        url = QUrl(path, QUrl::TolerantMode);
        // With a bearer token the link must share the base URL's origin, so the token is not sent
        // to another host. Without one, any https link is accepted.
        const bool allowed = sameOrigin(url, base_) || (!bearer && url.scheme() == QLatin1String("https"));
        if (!url.isValid() || !allowed)
            throw FormatException(QStringLiteral("The server pointed to a link outside its own service."));
    } else {
        url = QUrl(basePath_ + path, QUrl::StrictMode);
    }
    if (!query.empty()) {
        // A link keeps the query it came with; the request's follows it.
        QUrlQuery pairs(url);
        for (const auto& [key, value] : query)
            // OData's system options keep their "$" as the services document them.
            pairs.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key, "$")),
                               QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(pairs);
    }
    return url;
}

BearerJsonClient::Response BearerJsonClient::decoded(int status, const QByteArray& bytes)
{
    Response response{.status = status};
    // An empty reply is not an error: it leaves both `body` and `unreadable` unset, whereas text
    // that is not JSON sets `unreadable`.
    if (bytes.trimmed().isEmpty())
        return response;
    response.body = json::tryParse(bytes.toStdString());
    response.unreadable = !response.body.has_value();
    return response;
}

QString BearerJsonClient::target(const Request& request) const
{
    return resolve(request.path, request.query).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded);
}

QCoro::Task<BearerJsonClient::Response> BearerJsonClient::send(Request request)
{
    std::optional<Payload> payload;
    if (request.body)
        payload = Payload{.contentType = "application/json", .bytes = QByteArray::fromStdString(request.body->dump())};
    const RawResponse response = co_await exchange(std::move(request), std::move(payload));
    co_return decoded(response.status, response.body);
}

QCoro::Task<BearerJsonClient::RawResponse> BearerJsonClient::sendPayload(Request request, Payload payload)
{
    request.body.reset();
    return exchange(std::move(request), std::move(payload));
}

QCoro::Task<BearerJsonClient::RawResponse> BearerJsonClient::fetch(Request request)
{
    request.body.reset();
    return exchange(std::move(request), std::nullopt);
}

QCoro::Task<BearerJsonClient::RawResponse> BearerJsonClient::exchange(Request request, std::optional<Payload> payload)
{
    // Resolved before the loop, so a disallowed link fails before any token is asked for.
    const QUrl url = resolve(request.path, request.query, request.bearer);
    RetryPolicy retries;
    std::optional<QString> refusedToken;
    bool renewed = false;
    for (int attempt = 1;; ++attempt) {
        Attempt answer = co_await sendOnce(request, url, payload, refusedToken);
        // sendOnce has its own copy by now; clearing this one limits the renewal request to a
        // single attempt.
        refusedToken.reset();
        // An access token can be revoked or expire before its stated end:
        // one request with a renewed token tells that apart from a refusal.
        if (answer.response.status == unauthorised && !renewed && request.bearer) {
            // A second 401 no longer enters this branch. The `continue` still counts the attempt,
            // so a renewal uses up one of the tries.
            renewed = true;
            refusedToken = answer.token;
            continue;
        }
        // This needs ">=", not "==": a 401 on the last permitted attempt still gets its renewal,
        // which takes `attempt` past the maximum.
        if (!isThrottledAnswer(answer.response.status, answer.response.body) || attempt >= RetryPolicy::maxAttempts)
            co_return std::move(answer.response);
        co_await QCoro::sleepFor(retries.nextDelay(answer.retryAfter));
    }
}

QCoro::Task<BearerJsonClient::Attempt> BearerJsonClient::sendOnce(Request request, QUrl url, std::optional<Payload> payload,
                                                                  std::optional<QString> refusedToken)
{
    QString token;
    QNetworkRequest outgoing(url);
    outgoing.setRawHeader("Accept", "application/json");
    if (request.bearer) {
        token = co_await tokenSource_(std::move(refusedToken));
        outgoing.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    }
    for (const auto& [name, value] : headers_)
        outgoing.setRawHeader(name, value);
    // setRawHeader replaces an earlier value, so a request's header wins over the client's, and
    // both win over the defaults above. The payload's Content-Type is set last and wins over all
    // of them.
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    QByteArray bytes;
    if (payload) {
        outgoing.setRawHeader("Content-Type", payload->contentType);
        bytes = payload->bytes;
    }
    const ReplyPtr reply(network_->sendCustomRequest(outgoing, request.method, bytes));
    co_await replyFinished(reply.get());
    const auto status = httpStatus(*reply);
    if (!status)
        throw NetworkException::of(*reply);
    // The token goes back with the answer so that exchange can tell the token source which one was
    // refused.
    co_return Attempt{.response = {.status = *status,
                                   .contentType = reply->rawHeader("Content-Type"),
                                   .body = reply->readAll()},
                      .retryAfter = retryAfterSeconds(reply->rawHeader("Retry-After")),
                      .token = token};
}

// Reads {"error": {"message": "..."}} and checks the type at each level, so {"error": "text"}
// gives the fallback instead of throwing.
QString errorMessageOf(const std::optional<BearerJsonClient::Json>& body, const QString& fallback)
{
    if (!body || !body->is_object())
        return fallback;
    const auto error = body->find("error");
    if (error == body->end() || !error->is_object())
        return fallback;
    const auto message = error->find("message");
    if (message == error->end() || !message->is_string())
        return fallback;
    return QString::fromStdString(message->get<std::string>());
}

QString pathSegment(const QString& id)
{
    // A slash inside an id is encoded, so "a/b=" becomes "a%2Fb=" and stays one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(id, "=+@"));
}

}  // namespace fenro
