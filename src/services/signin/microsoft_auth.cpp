/*
 * Trades Microsoft refresh tokens and authorization codes for access tokens through one
 * OAuthTokenEndpoint. No client secret is passed on, so it is the code verifier that proves a code
 * is redeemed by the sign-in that asked for it.
 */
#include "services/signin/microsoft_auth.h"

namespace fenro {

// The path is appended as it stands, so loginUrl must come without a trailing slash.
MicrosoftAuth::MicrosoftAuth(QString loginUrl, QString clientId, std::shared_ptr<Clock> clock)
    : endpoint_({.tokenUrl = loginUrl + QStringLiteral("/common/oauth2/v2.0/token"), .clientId = std::move(clientId)},
                std::move(clock))
{
}

QCoro::Task<GoogleTokens> MicrosoftAuth::refresh(QString refreshToken)
{
    return endpoint_.exchange({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                               {QStringLiteral("refresh_token"), refreshToken},
                               {QStringLiteral("scope"), scope}});
}

QCoro::Task<GoogleTokens> MicrosoftAuth::exchangeCode(AuthorizationCode code)
{
    return endpoint_.exchange({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                               {QStringLiteral("code"), code.code},
                               {QStringLiteral("code_verifier"), code.codeVerifier},
                               {QStringLiteral("redirect_uri"), code.redirectUri},
                               {QStringLiteral("scope"), scope}});
}

}  // namespace fenro
