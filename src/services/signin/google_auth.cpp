/*
 * Turns a stored refresh token or a fresh authorization code into the form fields of the matching
 * grant and passes them to one OAuthTokenEndpoint, which holds the token URL and the client
 * credentials.
 */
#include "services/signin/google_auth.h"

namespace fenro {

GoogleAuth::GoogleAuth(QString serviceUrl, QString clientId, QString clientSecret, std::shared_ptr<Clock> clock)
    : endpoint_({.tokenUrl = serviceUrl + QStringLiteral("/token"),
                 .clientId = std::move(clientId),
                 .clientSecret = std::move(clientSecret)},
                std::move(clock))
{
}

QCoro::Task<GoogleTokens> GoogleAuth::refresh(QString refreshToken)
{
    return endpoint_.exchange({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                               {QStringLiteral("refresh_token"), refreshToken}});
}

QCoro::Task<GoogleTokens> GoogleAuth::exchangeCode(AuthorizationCode code)
{
    // The verifier and redirect URI must be the ones behind the consent request, since the server
    // checks the code against both.
    return endpoint_.exchange({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                               {QStringLiteral("code"), code.code},
                               {QStringLiteral("code_verifier"), code.codeVerifier},
                               {QStringLiteral("redirect_uri"), code.redirectUri}});
}

}  // namespace fenro
