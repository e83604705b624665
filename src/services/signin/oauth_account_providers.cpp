#include "services/signin/oauth_account_providers.h"

#include "core/storage/secure_store_keys.h"
#include "mail/gmail/gmail_provider.h"
#include "mail/graph/graph_provider.h"
#include "store/records/mail_vocabulary.h"
#include "mail/provider/provider_errors.h"

namespace fenro {

namespace {

bool isMicrosoft(const QString& providerType)
{
    return providerType == vocabulary::providerType::microsoft;
}

}  // namespace

OAuthAccountProviders::OAuthAccountProviders(Services services)
    : services_(std::move(services))
{
}

QCoro::Task<QString> OAuthAccountProviders::freshAccessToken(QString accountId, QString providerType)
{
    const auto cached = tokens_.constFind(accountId);
    if (cached != tokens_.constEnd() && !cached->isExpired(*services_.clock))
        co_return QString(cached->accessToken);

    const std::optional<QString> refreshToken = co_await services_.secrets->read(secureKeys::mailOauth(accountId));
    if (!refreshToken)
        throw GoogleAuthException(QStringLiteral("No stored credentials for %1. Reconnect the account.").arg(accountId));
    OAuthTokenClient& auth = isMicrosoft(providerType) ? *services_.microsoftAuth : *services_.googleAuth;
    const GoogleTokens fresh = co_await auth.refresh(*refreshToken);
    // An endpoint that rotates refresh tokens may soon refuse the old one:
    // the new one is kept before the access token is used.
    if (fresh.refreshToken && !fresh.refreshToken->isEmpty() && *fresh.refreshToken != *refreshToken)
        co_await services_.secrets->write(secureKeys::mailOauth(accountId), *fresh.refreshToken);
    tokens_.insert(accountId, fresh);
    co_return QString(fresh.accessToken);
}

std::shared_ptr<MailProvider> OAuthAccountProviders::providerFor(QString accountId, QString providerType)
{
    auto tokenSource = [self = shared_from_this(), accountId, providerType] {
        return self->freshAccessToken(accountId, providerType);
    };
    if (isMicrosoft(providerType))
        return std::make_shared<GraphProvider>(std::make_unique<GraphApi>(services_.graphUrl, std::move(tokenSource)));
    return std::make_shared<GmailProvider>(std::make_unique<GmailApi>(services_.gmailUrl, std::move(tokenSource)));
}

}  // namespace fenro
