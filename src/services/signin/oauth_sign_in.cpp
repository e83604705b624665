/*
 * Runs the browser sign-in, an authorization code flow with PKCE that ends with a refresh token in
 * the vault. connect listens on a loopback port, opens the consent page, waits for the code,
 * trades it and asks the mail service for the account's address. What differs between Google and
 * Microsoft sits in the OAuthClient that googleClient or microsoftClient builds, so connect has no
 * provider-specific step. The vault is written last, so a sign-in that fails earlier leaves the
 * stored tokens as they were.
 */
#include "services/signin/oauth_sign_in.h"

#include "core/config/build_config.h"
#include "parsers/json_fields.h"
#include "core/storage/secure_store_keys.h"
#include "services/signin/loopback_redirect.h"
#include "services/signin/microsoft_auth.h"
#include "services/signin/oauth_sign_in_exception.h"
#include "mail/gmail/gmail_api.h"
#include "mail/graph/graph_api.h"
#include "store/records/mail_vocabulary.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace fenro {

namespace {

// 32 bytes become 43 base64url characters, the shortest verifier that PKCE allows.
constexpr int randomBytes = 32;

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomToken()
{
    QByteArray bytes(randomBytes, Qt::Uninitialized);
    // The system generator is used because state and verifier must be impossible to guess. It
    // fills the whole array, which was left uninitialized above.
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return base64Url(bytes);
}

QString codeChallenge(const QString& verifier)
{
    // The consent request carries only this hash; the server later checks it against the verifier
    // sent with the code.
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

QUrl consentUrl(const OAuthClient& client, const QString& redirectUri, const QString& state, const QString& verifier)
{
    QUrlQuery query;
    const FormFields standard{{QStringLiteral("client_id"), client.clientId},
                              {QStringLiteral("response_type"), QStringLiteral("code")},
                              {QStringLiteral("redirect_uri"), redirectUri},
                              {QStringLiteral("scope"), client.scope},
                              {QStringLiteral("state"), state},
                              {QStringLiteral("code_challenge"), codeChallenge(verifier)},
                              {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}};
    for (const FormFields* fields : {&standard, &client.extraParameters}) {
        // Values are percent-encoded first, since addQueryItem expects them in encoded form: a
        // scope "User.Read Mail.Send" goes in as "User.Read%20Mail.Send", and a "+" as "%2B",
        // which a server could otherwise read as a space.
        for (const auto& [name, value] : *fields)
            query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    QUrl url(client.authorizeUrl, QUrl::StrictMode);
    url.setQuery(query);
    return url;
}

BearerJsonClient::TokenSource fixedToken(QString accessToken)
{
    // The refused token is ignored: this source knows a single token and cannot renew it, so it
    // gives the same answer again.
    return [accessToken](std::optional<QString>) -> QCoro::Task<QString> { co_return QString(accessToken); };
}

}  // namespace

OAuthSignIn::OAuthSignIn(Services services)
    : services_(std::move(services))
{
}

const OAuthClient& OAuthSignIn::clientFor(const QString& providerType) const
{
    return providerType == vocabulary::providerType::microsoft ? services_.microsoft : services_.google;
}

bool OAuthSignIn::canConnect(const QString& providerType) const
{
    return !clientFor(providerType).clientId.isEmpty();
}

QCoro::Task<ConnectedAccount> OAuthSignIn::connect(QString providerType)
{
    const OAuthClient& client = clientFor(providerType);
    if (!canConnect(providerType))
        throw OAuthSignInException(QStringLiteral("This build of Fenro cannot connect such accounts."));

    const QString state = randomToken();
    const QString verifier = randomToken();
    LoopbackRedirect redirect(state);
    const QString redirectUri = redirect.redirectUri();
    // The callback holds redirect by reference. timeout is declared after redirect and is
    // therefore destroyed before it on every way out, exceptions included.
    const auto timeout = services_.timers->singleShot(services_.timeout, [&redirect] {
        redirect.giveUp(QStringLiteral("The sign-in was not completed in the browser in time. Try again."));
    });
    if (!services_.launcher->open(consentUrl(client, redirectUri, state, verifier)))
        throw OAuthSignInException(QStringLiteral("Could not open the web browser for the sign-in."));
    QString authorizationCode = co_await redirect.code();
    AuthorizationCode code{.code = std::move(authorizationCode), .codeVerifier = verifier, .redirectUri = redirectUri};

    const GoogleTokens tokens = co_await client.tokens->exchangeCode(std::move(code));
    // Without a refresh token the account would stop working once the access token ran out, so
    // nothing is stored.
    if (!tokens.refreshToken || tokens.refreshToken->isEmpty())
        throw OAuthSignInException(QStringLiteral("The sign-in gave no lasting access to the mailbox. Try again."));
    const QString address = co_await client.accountAddress(tokens.accessToken);
    // The address becomes the account id, and OAuthAccountProviders later reads the refresh token
    // under the key built from it. Signing in again with the same address uses the same key.
    co_await services_.secrets->write(secureKeys::mailOauth(address), *tokens.refreshToken);
    co_return ConnectedAccount{.accountId = address, .providerType = providerType};
}

OAuthClient OAuthSignIn::googleClient(std::shared_ptr<OAuthTokenClient> tokens, QString gmailUrl, QString clientId)
{
    return OAuthClient{
        .authorizeUrl = QString::fromUtf8(build_config::googleAuthorizeUrl),
        .clientId = std::move(clientId),
        // Reading, labelling, trashing and sending mail.
        .scope = QStringLiteral("https://www.googleapis.com/auth/gmail.modify"),
        // A refresh token is only handed out for offline access, and again
        // on a repeated sign-in only when consent is asked anew.
        .extraParameters = {{QStringLiteral("access_type"), QStringLiteral("offline")},
                            {QStringLiteral("prompt"), QStringLiteral("consent")}},
        .tokens = std::move(tokens),
        .accountAddress = [gmailUrl](QString accessToken) -> QCoro::Task<QString> {
            // The new access token is used directly, because the account id that freshAccessToken
            // needs is only known after this call.
            GmailApi api(gmailUrl, fixedToken(accessToken));
            const auto profile = co_await api.getProfile();
            co_return json::requiredText(profile, "emailAddress");
        },
    };
}

OAuthClient OAuthSignIn::microsoftClient(std::shared_ptr<OAuthTokenClient> tokens, QString graphUrl, QString clientId)
{
    // The offline_access part of the scope already asks Microsoft for a refresh token, so no extra
    // parameters are needed.
    return OAuthClient{
        .authorizeUrl = QString::fromUtf8(build_config::microsoftLoginUrl) + QStringLiteral("/common/oauth2/v2.0/authorize"),
        .clientId = std::move(clientId),
        .scope = MicrosoftAuth::scope,
        .extraParameters = {},
        .tokens = std::move(tokens),
        .accountAddress = [graphUrl](QString accessToken) -> QCoro::Task<QString> {
            GraphApi api(graphUrl, fixedToken(accessToken));
            const auto user = co_await api.me();
            // Personal Microsoft accounts may have no "mail"; they sign in
            // with their address as the principal name.
            const auto mail = json::optionalText(user, "mail");
            co_return mail ? *mail : json::requiredText(user, "userPrincipalName");
        },
    };
}

}  // namespace fenro
