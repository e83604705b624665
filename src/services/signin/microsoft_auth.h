#pragma once

#include "services/signin/oauth_token_endpoint.h"

namespace fenro {

// The Microsoft identity platform's v2.0 token endpoint of the "common"
// tenant. Every grant asks for the mail scopes below.
class MicrosoftAuth final : public OAuthTokenClient {
public:
    static inline const QString scope = QStringLiteral("offline_access User.Read Mail.ReadWrite Mail.Send");

    // `loginUrl` is the root of the identity platform.
    MicrosoftAuth(QString loginUrl, QString clientId, std::shared_ptr<Clock> clock);

    QCoro::Task<GoogleTokens> refresh(QString refreshToken) override;
    QCoro::Task<GoogleTokens> exchangeCode(AuthorizationCode code) override;

private:
    OAuthTokenEndpoint endpoint_;
};

}  // namespace fenro
