#pragma once

#include "services/signin/oauth_token_endpoint.h"

namespace fenro {

// Google's OAuth 2.0 token endpoint ("/token" of the token service).
class GoogleAuth final : public OAuthTokenClient {
public:
    // `serviceUrl` is the root of the token service; `clientSecret` may be empty.
    GoogleAuth(QString serviceUrl, QString clientId, QString clientSecret, std::shared_ptr<Clock> clock);

    QCoro::Task<GoogleTokens> refresh(QString refreshToken) override;
    QCoro::Task<GoogleTokens> exchangeCode(AuthorizationCode code) override;

private:
    OAuthTokenEndpoint endpoint_;
};

}  // namespace fenro
