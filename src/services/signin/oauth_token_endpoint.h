#pragma once

#include "core/async/clock.h"
#include "services/signin/google_tokens.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace fenro {

using FormFields = std::vector<std::pair<QString, QString>>;

// An authorization code from the browser sign-in, with the PKCE verifier and
// the redirect address it was issued for.
struct AuthorizationCode {
    QString code{};
    QString codeVerifier{};
    QString redirectUri{};
};

// Trades a refresh token or an authorization code for access tokens at one
// provider's token endpoint. Failures raise GoogleAuthException.
class OAuthTokenClient {
public:
    virtual ~OAuthTokenClient() = default;

    virtual QCoro::Task<GoogleTokens> refresh(QString refreshToken) = 0;
    virtual QCoro::Task<GoogleTokens> exchangeCode(AuthorizationCode code) = 0;
};

// One OAuth 2.0 token endpoint. Posts "client_id" (and "client_secret" when
// one is set) followed by the given fields as a form, and reads the tokens of
// a 200 answer. A refused grant ("invalid_grant", "interaction_required")
// raises SignInRefused; any other status raises GoogleAuthException
// "Token exchange failed (<status>).". Transport failures raise
// NetworkException.
class OAuthTokenEndpoint {
public:
    struct Settings {
        QString tokenUrl{};
        QString clientId{};
        // Sent only when not empty.
        QString clientSecret{};
    };

    OAuthTokenEndpoint(Settings settings, std::shared_ptr<Clock> clock);
    ~OAuthTokenEndpoint();

    QCoro::Task<GoogleTokens> exchange(FormFields fields);

private:
    GoogleTokens tokensOf(int status, const QByteArray& body) const;

    Settings settings_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace fenro
