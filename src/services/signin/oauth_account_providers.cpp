/*
 * Hands out access tokens for mail accounts and builds the providers that use them. A provider's
 * token source calls back into freshAccessToken, which answers from tokens_, joins the trade
 * listed in trading_ or starts a new one. trade reads the refresh token from the vault, asks the
 * endpoint that fits the account's type and updates the vault and the cache. The hashes are keyed
 * by account id and not locked, so calls must come from one thread.
 */
#include "services/signin/oauth_account_providers.h"

#include "core/storage/secure_store_keys.h"
#include "mail/gmail/gmail_provider.h"
#include "mail/graph/graph_provider.h"
#include "store/records/mail_vocabulary.h"
#include "mail/provider/provider_errors.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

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

QCoro::Task<QString> OAuthAccountProviders::freshAccessToken(QString accountId, QString providerType,
                                                            std::optional<QString> refusedToken)
{
    const auto cached = tokens_.constFind(accountId);
    // When several requests got a 401 for token A and the first has already traded it for B, the
    // others find B in the cache: refused is false, and B is returned without a second trade.
    const bool refused = cached != tokens_.constEnd() && refusedToken && cached->accessToken == *refusedToken;
    if (cached != tokens_.constEnd() && !refused && !cached->isExpired(*services_.clock))
        co_return QString(cached->accessToken);
    if (const auto running = trading_.constFind(accountId); running != trading_.constEnd()) {
        const QFuture<QString> shared = *running;
        co_return co_await shared;
    }
    if (refused)
        tokens_.remove(accountId);

    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    // The entry goes in before the first co_await of the trade, so a call that arrives while it
    // waits finds it.
    trading_.insert(accountId, promise->future());
    std::exception_ptr failure;
    try {
        promise->addResult(co_await trade(accountId, providerType));
    } catch (...) {
        failure = std::current_exception();
        promise->setException(failure);
    }
    // The entry is removed before finish, so a waiter that resumes and asks again cannot join a
    // trade that is already over.
    trading_.remove(accountId);
    promise->finish();
    if (failure)
        std::rethrow_exception(failure);
    co_return QString(tokens_.value(accountId).accessToken);
}

QCoro::Task<QString> OAuthAccountProviders::trade(QString accountId, QString providerType)
{
    const std::optional<QString> refreshToken = co_await services_.secrets->read(secureKeys::mailOauth(accountId));
    if (!refreshToken)
        throw SignInRefused(QStringLiteral("No stored credentials for %1. Reconnect the account.").arg(accountId));
    // Signing in again stores a different refresh token, which no longer matches and lets the next
    // trade through.
    if (refusedRefreshTokens_.value(accountId) == *refreshToken)
        throw SignInRefused(QStringLiteral("The sign-in has expired or was revoked. Sign in to the account again."));
    OAuthTokenClient& auth = isMicrosoft(providerType) ? *services_.microsoftAuth : *services_.googleAuth;
    GoogleTokens fresh;
    try {
        fresh = co_await auth.refresh(*refreshToken);
    } catch (const SignInRefused&) {
        // Only a refusal is remembered; after another kind of failure the next call asks the
        // endpoint again.
        refusedRefreshTokens_.insert(accountId, *refreshToken);
        throw;
    }
    // An endpoint that rotates refresh tokens may soon refuse the old one:
    // the new one is kept before the access token is used.
    if (fresh.refreshToken && !fresh.refreshToken->isEmpty() && *fresh.refreshToken != *refreshToken)
        co_await services_.secrets->write(secureKeys::mailOauth(accountId), *fresh.refreshToken);
    tokens_.insert(accountId, fresh);
    co_return QString(fresh.accessToken);
}

std::shared_ptr<MailProvider> OAuthAccountProviders::providerFor(QString accountId, QString providerType)
{
    auto tokenSource = [self = shared_from_this(), accountId, providerType](std::optional<QString> refusedToken) {
        return self->freshAccessToken(accountId, providerType, std::move(refusedToken));
    };
    if (isMicrosoft(providerType))
        return std::make_shared<GraphProvider>(std::make_unique<GraphApi>(services_.graphUrl, std::move(tokenSource)));
    return std::make_shared<GmailProvider>(std::make_unique<GmailApi>(services_.gmailUrl, std::move(tokenSource)));
}

}  // namespace fenro
