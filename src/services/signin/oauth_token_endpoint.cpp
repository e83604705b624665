/*
 * Sends one OAuth token request and turns the answer into tokens or an exception. A call to
 * exchange builds the form, posts it, waits for the reply and hands the status and body to
 * tokensOf, which sorts refusals from other failures before it reads any token. The helpers above
 * the class encode the form and classify error bodies. The clock is read only once an answer has
 * been accepted, to turn a lifetime into a point in time.
 */
#include "services/signin/oauth_token_endpoint.h"

#include "net/network_exception.h"
#include "net/reply_lines.h"
#include "parsers/json_fields.h"
#include "mail/provider/provider_errors.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace fenro {

namespace {

// Used when the answer gives no "expires_in": the token then counts as expiring 3600 seconds after
// the answer is read.
constexpr double defaultLifetimeSeconds = 3600;

QByteArray formEncoded(const FormFields& fields)
{
    QByteArray form;
    for (const auto& [name, value] : fields) {
        if (!form.isEmpty())
            form += '&';
        // Encoding both sides keeps separators inside a value from splitting the form: "a b&c" is
        // sent as "a%20b%26c".
        form += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return form;
}

[[noreturn]] void exchangeFailed(int status)
{
    throw GoogleAuthException(QStringLiteral("Token exchange failed (%1).").arg(status));
}

// The OAuth error code of a refused token request (RFC 6749 section 5.2),
// or "" when the body names none.
QString oauthErrorCode(const QByteArray& body)
{
    const auto parsed = json::tryParse(body.toStdString());
    if (!parsed || !parsed->is_object())
        return {};
    return json::optionalText(*parsed, "error").value_or(QString());
}

// Google and Microsoft answer a revoked or expired refresh token with
// "invalid_grant"; Microsoft asks for "interaction_required" when the person
// must sign in again (consent withdrawn, password changed, new policy).
bool refusesTheGrant(int status, const QByteArray& body)
{
    // Other statuses are never taken for a refused grant, whatever their body says, so a server
    // error does not ask the user to sign in again.
    if (status != 400 && status != 401)
        return false;
    const QString code = oauthErrorCode(body);
    return code == QLatin1String("invalid_grant") || code == QLatin1String("interaction_required");
}

}  // namespace

OAuthTokenEndpoint::OAuthTokenEndpoint(Settings settings, std::shared_ptr<Clock> clock)
    : settings_(std::move(settings))
    , clock_(std::move(clock))
    , network_(std::make_unique<QNetworkAccessManager>())
{
}

OAuthTokenEndpoint::~OAuthTokenEndpoint() = default;

QCoro::Task<GoogleTokens> OAuthTokenEndpoint::exchange(FormFields fields)
{
    FormFields form{{QStringLiteral("client_id"), settings_.clientId}};
    if (!settings_.clientSecret.isEmpty())
        form.emplace_back(QStringLiteral("client_secret"), settings_.clientSecret);
    // Names are not deduplicated: a "client_id" among the given fields would be sent a second
    // time.
    form.insert(form.end(), fields.begin(), fields.end());

    QNetworkRequest request(QUrl(settings_.tokenUrl, QUrl::StrictMode));
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setRawHeader("Accept", "application/json");
    const ReplyPtr reply(network_->post(request, formEncoded(form)));
    co_await replyFinished(reply.get());
    // An HTTP error status still counts as an answer and goes on to tokensOf, which needs its
    // body; only a reply with no status is a transport failure.
    const auto status = httpStatus(*reply);
    if (!status)
        throw NetworkException::of(*reply);
    co_return tokensOf(*status, reply->readAll());
}

GoogleTokens OAuthTokenEndpoint::tokensOf(int status, const QByteArray& body) const
{
    // Must come before the general status check, which would report a 400 with "invalid_grant" as
    // a plain failed exchange.
    if (refusesTheGrant(status, body))
        throw SignInRefused(QStringLiteral("The sign-in has expired or was revoked. Sign in to the account again."));
    if (status != 200 || body.trimmed().isEmpty())
        exchangeFailed(status);
    const auto parsed = json::tryParse(body.toStdString());
    // A 200 answer without a text access token also ends as "Token exchange failed (200).".
    if (!parsed || !parsed->is_object() || !parsed->contains("access_token") || !parsed->at("access_token").is_string())
        exchangeFailed(status);
    const double lifetime = json::optionalNumber(*parsed, "expires_in").value_or(defaultLifetimeSeconds);
    return GoogleTokens{
        .accessToken = json::requiredText(*parsed, "access_token"),
        .expiresAt = clock_->now().addSecs(json::truncatedInteger(lifetime)),
        .refreshToken = json::optionalText(*parsed, "refresh_token"),
    };
}

}  // namespace fenro
