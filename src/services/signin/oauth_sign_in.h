#pragma once

#include "core/async/clock.h"
#include "core/native/url_launcher.h"
#include "core/storage/secret_vault.h"
#include "services/signin/oauth_token_endpoint.h"
#include "mail/accounts/mail_accounts.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace fenro {

// What the browser sign-in needs to know of one provider.
struct OAuthClient {
    // The provider's consent page.
    QString authorizeUrl{};
    // Empty when this build cannot connect accounts of the provider.
    QString clientId{};
    QString scope{};
    // Further parameters of the consent request.
    FormFields extraParameters{};
    std::shared_ptr<OAuthTokenClient> tokens{};
    // The mailbox's address, read with a fresh access token.
    std::function<QCoro::Task<QString>(QString accessToken)> accountAddress{};
};

// Connects a Gmail or Microsoft account the way desktop applications do:
// the consent page opens in the system browser with an authorization code
// request protected by PKCE (S256) and a random state, the browser comes back
// to a listener on 127.0.0.1, the code is traded for tokens, the mailbox's
// address is read, and the refresh token is stored under "mail_oauth_" +
// that address. Failures raise OAuthSignInException, GoogleAuthException or
// the API's own error.
class OAuthSignIn {
public:
    struct Services {
        std::shared_ptr<UrlLauncher> launcher{};
        std::shared_ptr<SecretVault> secrets{};
        std::shared_ptr<TimerFactory> timers{};
        OAuthClient google{};
        OAuthClient microsoft{};
        // How long to wait for the browser to come back.
        std::chrono::milliseconds timeout = std::chrono::minutes(5);
    };

    explicit OAuthSignIn(Services services);

    // False when this build has no client id for the provider: its connect
    // action then stays disabled.
    bool canConnect(const QString& providerType) const;
    // `providerType` is "gmail" or "microsoft".
    QCoro::Task<ConnectedAccount> connect(QString providerType);

    // The standard settings of both providers for this build.
    static OAuthClient googleClient(std::shared_ptr<OAuthTokenClient> tokens, QString gmailUrl, QString clientId);
    static OAuthClient microsoftClient(std::shared_ptr<OAuthTokenClient> tokens, QString graphUrl, QString clientId);

private:
    const OAuthClient& clientFor(const QString& providerType) const;

    Services services_;
};

}  // namespace fenro
