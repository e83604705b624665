/*
 * Sends JSON requests with a bearer token to one service and turns each HTTP answer into a status
 * and, where possible, a parsed body. The address is resolved once per request, then the exchange
 * is repeated while the service answers 429 or 503 and attempts remain. HTTP error statuses come
 * back as ordinary responses; a link to another origin or a reply without any HTTP status raises
 * an exception instead.
 */
#include "core/http/bearer_json_client.h"

#include "parsers/format_exception.h"
#include "core/http/network_exception.h"
#include "core/http/reply_lines.h"
#include "parsers/json_fields.h"

#include <QCoro/QCoroTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>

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

BearerJsonClient::Response responseOf(int status, const QByteArray& bytes)
{
    BearerJsonClient::Response response{.status = status};
    // An empty or blank body is not an error: the response then has neither a body nor the
    // unreadable mark.
    if (bytes.trimmed().isEmpty())
        return response;
    response.body = json::tryParse(bytes.toStdString());
    response.unreadable = !response.body.has_value();
    return response;
}

bool isThrottled(int status)
{
    return status == 429 || status == 503;
}

// The delay of a Retry-After header given in seconds; a date or anything
// else counts as none.
std::optional<int> retryAfterSeconds(const QNetworkReply& reply)
{
    bool ok = false;
    const int seconds = reply.rawHeader("Retry-After").trimmed().toInt(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return std::min(seconds, BearerJsonClient::maxRetryDelaySeconds);
}

}  // namespace

namespace detail {
void raiseUnreadableBody()
{
    throw FormatException(QStringLiteral("The server's answer is not JSON."));
}
}  // namespace detail

BearerJsonClient::BearerJsonClient(QString baseUrl, TokenSource tokenSource, Headers headers)
    : base_(baseUrl, QUrl::StrictMode)
    , basePath_(std::move(baseUrl))
    , tokenSource_(std::move(tokenSource))
    , headers_(std::move(headers))
    , network_(std::make_unique<QNetworkAccessManager>())
{
    // Paths are appended as plain text, so a base ending in "/" joined with "/items" would
    // otherwise give "//items".
    if (basePath_.endsWith(QLatin1Char('/')))
        basePath_.chop(1);
}

BearerJsonClient::~BearerJsonClient() = default;

QUrl BearerJsonClient::resolve(const QString& path, const Query& query) const
{
    // An absolute link is used as it stands and `query` is ignored. The origin check matters
    // because the request made from this URL carries the bearer token.
    if (isAbsolute(path)) {
        QUrl link(path, QUrl::TolerantMode);
        if (!link.isValid() || !sameOrigin(link, base_))
            throw FormatException(QStringLiteral("The server pointed to a link outside its own service."));
        return link;
    }
    QUrl url(basePath_ + path, QUrl::StrictMode);
    if (!query.empty()) {
        QUrlQuery pairs;
        for (const auto& [key, value] : query)
            // OData's system options keep their "$" as the services document them.
            pairs.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key, "$")),
                               QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(pairs);
    }
    return url;
}

QCoro::Task<BearerJsonClient::Response> BearerJsonClient::send(Request request)
{
    const QUrl url = resolve(request.path, request.query);
    // Without Retry-After the waits run 1, 2, 4 seconds and so on, as far as maxAttempts allows.
    // The doubling also follows a wait the server chose, so a second wait without the header is 2
    // seconds, not 1.
    std::chrono::seconds backOff{1};
    for (int attempt = 1;; ++attempt) {
        Attempt answer = co_await sendOnce(request, url);
        // When attempts run out, the last 429 or 503 is returned to the caller like any other
        // answer.
        if (!isThrottled(answer.response.status) || attempt == maxAttempts)
            co_return std::move(answer.response);
        const auto delay = answer.retryAfter ? std::chrono::seconds(*answer.retryAfter) : backOff;
        backOff *= 2;
        co_await QCoro::sleepFor(delay);
    }
}

QCoro::Task<BearerJsonClient::Attempt> BearerJsonClient::sendOnce(Request request, QUrl url)
{
    // Asked for on each attempt, so a retry after a long wait uses whatever token the source gives
    // then.
    const QString token = co_await tokenSource_();
    QNetworkRequest outgoing(url);
    outgoing.setRawHeader("Accept", "application/json");
    outgoing.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    for (const auto& [name, value] : headers_)
        outgoing.setRawHeader(name, value);
    // Setting a raw header replaces an earlier one of the same name, so these override the
    // client's shared headers, Accept and Authorization included.
    for (const auto& [name, value] : request.headers)
        outgoing.setRawHeader(name, value);
    QByteArray payload;
    if (request.body) {
        outgoing.setRawHeader("Content-Type", "application/json");
        payload = QByteArray::fromStdString(request.body->dump());
    }
    const ReplyPtr reply(network_->sendCustomRequest(outgoing, request.method, payload));
    co_await replyFinished(reply.get());
    const auto status = httpStatus(*reply);
    if (!status)
        throw NetworkException::of(*reply);
    co_return Attempt{.response = responseOf(*status, reply->readAll()), .retryAfter = retryAfterSeconds(*reply)};
}

// Reads the text from a body shaped like {"error": {"message": "..."}}; any other shape gives the
// fallback.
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
    // A slash inside an id is escaped so that it can't split the path: "a/b=" becomes "a%2Fb=".
    return QString::fromLatin1(QUrl::toPercentEncoding(id, "=+@"));
}

}  // namespace fenro
