#pragma once

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace fenro {

// A JSON client of one REST service that authorises every request with a
// bearer token fetched from its token source just before the request goes
// out. Every HTTP status comes back as an ordinary response; judging it is
// the caller's work, except that a throttled answer (isThrottledAnswer) is
// tried again as RetryPolicy says, and a 401 answer is tried once more with a token the
// source had to renew. A failing token source fails the request before
// anything is sent; transport failures raise NetworkException.
class BearerJsonClient {
public:
    using Json = nlohmann::ordered_json;
    // Hands out the token for the next request. When the service has just
    // refused a token with 401, it is passed in: the source must not hand
    // out that one again.
    using TokenSource = std::function<QCoro::Task<QString>(std::optional<QString> refusedToken)>;
    using Query = std::vector<std::pair<QString, QString>>;
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    struct Request {
        const char* method = "GET";
        // Relative to the base URL, or an absolute URL on the same service
        // (a paging link the service returned), requested unchanged.
        QString path{};
        std::optional<Json> body{};
        Query query{};
        // Sent in addition to the client's own headers; a header of the same
        // name replaces the client's.
        Headers headers{};
        // False for a URL that carries its own authorisation, such as an
        // upload session's: the request goes without the bearer token, and
        // may go to another HTTPS server.
        bool bearer = true;
    };

    struct Response {
        int status = 0;
        // The decoded body; none when the body was empty or not JSON.
        std::optional<Json> body{};
        // The body held bytes that are not JSON.
        bool unreadable = false;
    };

    // A body other than JSON.
    struct Payload {
        QByteArray contentType{};
        QByteArray bytes{};
    };

    struct RawResponse {
        int status = 0;
        QByteArray contentType{};
        QByteArray body{};
    };

    // `headers` go out with every request.
    BearerJsonClient(QString baseUrl, TokenSource tokenSource, Headers headers = {});
    ~BearerJsonClient();

    QCoro::Task<Response> send(Request request);
    // Sends `payload` instead of the request's JSON body and answers the body
    // as it came.
    QCoro::Task<RawResponse> sendPayload(Request request, Payload payload);
    // Sends the request without a body and answers the body as it came.
    QCoro::Task<RawResponse> fetch(Request request);

    // A response of `status` whose body held `bytes`, decoded as `send` does.
    static Response decoded(int status, const QByteArray& bytes);
    // The path and query below the host that a request goes to, as a batch
    // of calls names each of them.
    QString target(const Request& request) const;

    // The URL a request path stands for. An absolute URL must lie on the
    // service's own scheme, host and port, so that the token never travels to
    // another server, or, for a request without the token, be HTTPS; any
    // other raises FormatException.
    QUrl resolve(const QString& path, const Query& query, bool bearer = true) const;

private:
    struct Attempt {
        RawResponse response{};
        // The wait the server asked for before another try, in seconds.
        std::optional<int> retryAfter{};
        // The bearer token the request carried.
        QString token{};
    };
    QCoro::Task<RawResponse> exchange(Request request, std::optional<Payload> payload);
    QCoro::Task<Attempt> sendOnce(Request request, QUrl url, std::optional<Payload> payload,
                                  std::optional<QString> refusedToken);

    QUrl base_;
    QString basePath_;
    TokenSource tokenSource_;
    Headers headers_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

// The text at "error" -> "message" of an error body, or `fallback`.
QString errorMessageOf(const std::optional<BearerJsonClient::Json>& body, const QString& fallback);

namespace detail {
[[noreturn]] void raiseUnreadableBody();
}

// The body of a successful response (200-299), an empty object when it had
// none. Any other status raises `Exception(status, message)` with the
// body's error message or `fallback`; an unreadable successful body raises
// FormatException.
template <typename Exception>
BearerJsonClient::Json successBody(const BearerJsonClient::Response& response, const QString& fallback)
{
    if (response.status < 200 || response.status > 299)
        throw Exception(response.status, errorMessageOf(response.body, fallback));
    if (response.unreadable)
        detail::raiseUnreadableBody();
    return response.body.value_or(BearerJsonClient::Json::object());
}

// Percent-encodes a server-given id for use as one path segment, so that it
// can never add segments or a query of its own.
QString pathSegment(const QString& id);

}  // namespace fenro
