/*
 * Keeps a map from account id to a shared AsyncOnce that runs build. providerFor stores it in the
 * map before it first waits, so calls for one account that overlap find the same AsyncOnce. The
 * build callback holds a bare `this`, so the cache must outlive the builds it started.
 */
#include "mail/controller/provider_cache.h"

#include "core/async/async_once.h"
#include "mail/accounts/mail_accounts.h"
#include "store/contracts/account_store.h"
#include "mail/provider/mail_provider.h"
#include "store/records/mail_vocabulary.h"

#include <optional>

namespace fenro {

ProviderCache::ProviderCache(StoreSource<AccountStore> store, AccountsSource accounts)
    : store_(std::move(store)), accounts_(std::move(accounts))
{
}

ProviderCache::~ProviderCache() = default;

QCoro::Task<std::shared_ptr<MailProvider>> ProviderCache::providerFor(QString accountId)
{
    // A reference into the map: an unknown id gets a null entry here, which is filled below.
    auto& entry = providers_[accountId];
    if (!entry)
        entry = std::make_shared<AsyncOnce<MailProvider>>([this, accountId] { return build(accountId); });
    // Held here, so that a `forget` while this read waits leaves it its answer.
    const std::shared_ptr<AsyncOnce<MailProvider>> provider = entry;
    co_return co_await provider->get();
}

void ProviderCache::forget(const QString& accountId)
{
    providers_.remove(accountId);
}

QCoro::Task<std::shared_ptr<MailProvider>> ProviderCache::build(QString accountId)
{
    auto store = co_await store_();
    const std::optional<QString> type = co_await store->providerTypeOf(accountId);
    // An account with no stored type is built as Gmail.
    co_return accounts_()->providerFor(accountId, type.value_or(vocabulary::providerType::gmail));
}

}  // namespace fenro
