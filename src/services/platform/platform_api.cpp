/*
 * Turns typed calls into HTTP requests against the platform and its JSON answers back into values.
 * An endpoint method fills a Call and hands it to `perform` when only success matters, or to
 * `dataOf` when the answer's "data" is needed; both go through `send` and then `ensureOk`, so a
 * refusal raises before the body is used. The token is shared state: `login` or `setToken` stores
 * it, and `send` reads it for each request that asks for bearer authorisation. Nothing here
 * retries or catches; failures travel to the awaiting caller.
 */
#include "services/platform/platform_api.h"

#include "core/config/build_config.h"
#include "parsers/format_exception.h"
#include "net/network_exception.h"
#include "net/reply_lines.h"
#include "parsers/json_fields.h"
#include "services/platform/api_exception.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace fenro {

namespace {

// The name of the system the application runs on, as the platform records it
// with each signed-in device.
const char* runningSystemName()
{
#if defined(Q_OS_MACOS)
    return "macos";
#elif defined(Q_OS_WIN)
    return "windows";
#else
    return "linux";
#endif
}

// The path of a vault entry; the id is percent-encoded like a URI component
// (everything but letters, digits and - _ . ! ~ * ' ( )).
QString entryPath(const QString& id)
{
    // Encoding keeps the id within one path segment: an id of "a/b" ends the path in
    // "/entries/a%2Fb" instead of adding a level.
    return QString::fromUtf8("/api/v1/vault/entries/") + QString::fromLatin1(QUrl::toPercentEncoding(id, "!*'()"));
}

// Raises ApiException for a status outside 200-299. The defaults are replaced one by one, so a 404
// with {"error": {"code": "not_found"}} raises "not_found" together with the default message.
void ensureOk(int status, const QByteArray& body)
{
    if (status >= 200 && status <= 299)
        return;
    QString code = QString::fromUtf8("internal_error");
    QString message = QString::fromUtf8("Something went wrong.");
    // A refusal may carry a body that is not JSON, such as an HTML error page; it then keeps the
    // defaults instead of raising a parse error.
    const auto parsed = json::tryParse(body.toStdString());
    if (parsed && parsed->is_object()) {
        const auto error = parsed->find("error");
        if (error != parsed->end() && error->is_object()) {
            code = json::optionalText(*error, "code").value_or(code);
            message = json::optionalText(*error, "message").value_or(message);
        }
    }
    // The status travels along because callers decide by it: SessionController treats a 401 as a
    // refused token.
    throw ApiException(code, message, status);
}

QDateTime isoDateTime(const QString& text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // QDateTime reports unreadable text as an invalid value, not by raising, so it is turned into
    // an exception before IntelligenceToken::isExpired can calculate with it.
    if (!parsed.isValid())
        throw FormatException(QString::fromUtf8("\"expires_at\" is not an ISO 8601 time."));
    return parsed;
}

}  // namespace

PlatformApi::PlatformApi(QString baseUrl)
    : baseUrl_(std::move(baseUrl))
    , network_(std::make_unique<QNetworkAccessManager>())
{
    // Every path begins with a slash, so a base ending in one would produce "//api/v1/...". One
    // trailing slash is removed.
    if (baseUrl_.endsWith(QLatin1Char('/')))
        baseUrl_.chop(1);
}

// Delegates, so that the build-time address gets the same trimming as a given one.
PlatformApi::PlatformApi()
    : PlatformApi(QString::fromLatin1(build_config::platformUrl))
{
}

PlatformApi::~PlatformApi() = default;

// Returns an Answer for whatever status the server gave, 4xx and 5xx included; judging it is left
// to `perform` and `dataOf`. The call is taken by value, so it lives in the coroutine while the
// reply is awaited.
QCoro::Task<PlatformApi::Answer> PlatformApi::send(Call call)
{
    QNetworkRequest request(QUrl(baseUrl_ + call.path, QUrl::StrictMode));
    request.setRawHeader("Accept", "application/json");
    // The token is read when the request is built, so `setToken` affects later requests and not
    // one already sent.
    if (token_ && call.authorisation == Authorisation::bearer)
        request.setRawHeader("Authorization", "Bearer " + token_->toUtf8());
    QByteArray payload;
    if (call.body) {
        request.setRawHeader("Content-Type", "application/json");
        payload = QByteArray::fromStdString(call.body->dump());
    }
    // A call without a body sends an empty payload and no Content-Type. The reply is held here
    // across the wait, because its status and body are read afterwards.
    const ReplyPtr reply(network_->sendCustomRequest(request, call.method, payload));
    co_await replyFinished(reply.get());
    const auto status = httpStatus(*reply);
    // No status means that no HTTP answer arrived, for example because the host could not be
    // reached. An HTTP error does have a status and is returned as an Answer.
    if (!status)
        throw NetworkException::of(*reply);
    co_return Answer{*status, reply->readAll()};
}

QCoro::Task<> PlatformApi::perform(Call call)
{
    const Answer answer = co_await send(std::move(call));
    ensureOk(answer.status, answer.body);
}

QCoro::Task<PlatformApi::Json> PlatformApi::dataOf(Call call, Json::value_t kind)
{
    const Answer answer = co_await send(std::move(call));
    // Checked before parsing, so a refusal surfaces as ApiException with the server's code and not
    // as a complaint about missing "data".
    ensureOk(answer.status, answer.body);
    const auto parsed = json::tryParse(answer.body.toStdString());
    // The tests run in this order because each relies on the one before: `at` needs the member
    // that `contains` found. With `kind` object, {"data": []} raises here.
    if (!parsed || !parsed->is_object() || !parsed->contains("data") || parsed->at("data").type() != kind)
        throw FormatException(QString::fromUtf8("The platform's answer has no \"data\" of the expected kind."));
    Json data = parsed->at("data");
    co_return data;
}

QCoro::Task<LoginResult> PlatformApi::login(QString deviceName, QString email, QString password)
{
    // Sent without a bearer token, so a token left from an earlier sign-in does not accompany the
    // new credentials.
    Call call{.method = "POST",
              .path = QString::fromUtf8("/api/v1/auth/login"),
              .body = Json{{"email", json::text(email)},
                           {"password", json::text(password)},
                           {"device_name", json::text(deviceName)},
                           {"platform", runningSystemName()}},
              .authorisation = Authorisation::none};
    const Json data = co_await dataOf(std::move(call), Json::value_t::object);
    const QString token = json::requiredText(data, "token");
    // Only a check that the device id is there; the value is dropped. It comes before the token is
    // stored, so a malformed answer leaves the previous token in place.
    json::requiredText(json::requiredObject(data, "device"), "id");
    token_ = token;
    co_return LoginResult{token};
}

QCoro::Task<AccountOverview> PlatformApi::me()
{
    Call call{.path = QString::fromUtf8("/api/v1/me")};
    const Json data = co_await dataOf(std::move(call), Json::value_t::object);
    co_return AccountOverview::fromJson(data);
}

QCoro::Task<std::vector<PlatformApi::Json>> PlatformApi::composeActions()
{
    Call call{.path = QString::fromUtf8("/api/v1/compose-actions")};
    // Only the outer array is checked; the elements are passed on as they came.
    const Json data = co_await dataOf(std::move(call), Json::value_t::array);
    co_return std::vector<Json>(data.begin(), data.end());
}

// Both parameters are QString and the instruction comes first, so swapped arguments would still
// compile.
QCoro::Task<PlatformApi::Json> PlatformApi::createComposeAction(QString instruction, QString name)
{
    Call call{.method = "POST",
              .path = QString::fromUtf8("/api/v1/compose-actions"),
              .body = Json{{"name", json::text(name)}, {"instruction", json::text(instruction)}}};
    Json action = co_await dataOf(std::move(call), Json::value_t::object);
    co_return action;
}

QCoro::Task<> PlatformApi::pushSenderRules(std::vector<Json> rules)
{
    Call call{.method = "POST", .path = QString::fromUtf8("/api/v1/sender-rules"), .body = Json{{"rules", Json(rules)}}};
    co_await perform(std::move(call));
}

QCoro::Task<> PlatformApi::createVault(QString kcv)
{
    Call call{.method = "PUT", .path = QString::fromUtf8("/api/v1/vault"), .body = Json{{"kcv", json::text(kcv)}, {"version", 1}}};
    co_await perform(std::move(call));
}

QCoro::Task<PlatformApi::Json> PlatformApi::fetchVault()
{
    // `dataOf` vouches only that "data" is an object; its "vault" and "entries" members are for
    // the caller to check.
    Call call{.path = QString::fromUtf8("/api/v1/vault")};
    Json vault = co_await dataOf(std::move(call), Json::value_t::object);
    co_return vault;
}

QCoro::Task<> PlatformApi::deleteVault()
{
    Call call{.method = "DELETE", .path = QString::fromUtf8("/api/v1/vault")};
    co_await perform(std::move(call));
}

QCoro::Task<> PlatformApi::putVaultEntry(QString id, QString blob)
{
    Call call{.method = "PUT", .path = entryPath(id), .body = Json{{"blob", json::text(blob)}}};
    co_await perform(std::move(call));
}

QCoro::Task<> PlatformApi::deleteVaultEntry(QString id)
{
    Call call{.method = "DELETE", .path = entryPath(id)};
    co_await perform(std::move(call));
}

QCoro::Task<IntelligenceToken> PlatformApi::intelligenceToken()
{
    Call call{.method = "POST", .path = QString::fromUtf8("/api/v1/intelligence/token")};
    const Json data = co_await dataOf(std::move(call), Json::value_t::object);
    // The token is returned, not kept; SessionController caches it. The braces evaluate left to
    // right, so a missing "token" is reported before a bad "expires_at".
    co_return IntelligenceToken{json::requiredText(data, "token"), isoDateTime(json::requiredText(data, "expires_at"))};
}

}  // namespace fenro
