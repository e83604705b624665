#pragma once

#include "core/async/clock.h"
#include "core/storage/secret_vault.h"
#include "services/signin/google_tokens.h"
#include "services/signin/oauth_token_endpoint.h"

#include <QFuture>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace fenro {

class MailProvider;

// The OAuth side of the accounts service: keeps the access tokens of Gmail
// and Microsoft accounts fresh and builds their providers. Create it with
// std::make_shared; the providers it builds keep it alive.
class OAuthAccountProviders final : public std::enable_shared_from_this<OAuthAccountProviders> {
public:
    struct Services {
        // Holds each account's refresh token under "mail_oauth_" + account id.
        std::shared_ptr<SecretVault> secrets{};
        std::shared_ptr<OAuthTokenClient> googleAuth{};
        std::shared_ptr<OAuthTokenClient> microsoftAuth{};
        std::shared_ptr<Clock> clock{};
        // Roots of the Gmail service and of Microsoft Graph.
        QString gmailUrl{};
        QString graphUrl{};
    };

    explicit OAuthAccountProviders(Services services);

    // An access token with more than a minute left: the cached one, or a new
    // one traded for the stored refresh token ("microsoft" at Microsoft, any
    // other type at Google). A cached token equal to `refusedToken` (one the
    // service has just answered 401) is traded in too. Callers asking while
    // a trade is under way share its answer. A new refresh token in the
    // answer replaces the stored one before the access token is handed out.
    //
    // Raises SignInRefused when no refresh token is stored or the endpoint
    // refuses it, and again without asking the endpoint for as long as the
    // stored refresh token is the refused one; other failed trades raise
    // GoogleAuthException. The cache then keeps what it held.
    QCoro::Task<QString> freshAccessToken(QString accountId, QString providerType,
                                          std::optional<QString> refusedToken = std::nullopt);

    // A new GraphProvider for "microsoft", a new GmailProvider for any other
    // type, each asking freshAccessToken before every request.
    std::shared_ptr<MailProvider> providerFor(QString accountId, QString providerType);

private:
    QCoro::Task<QString> trade(QString accountId, QString providerType);

    Services services_;
    QHash<QString, GoogleTokens> tokens_;
    // The trade under way for an account.
    QHash<QString, QFuture<QString>> trading_;
    // The refresh token the endpoint last refused, per account.
    QHash<QString, QString> refusedRefreshTokens_;
};

}  // namespace fenro
