#pragma once

#include "store/queries/mail_sources.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace fenro {

class AccountStore;
class MailAccounts;
class MailProvider;
template <typename T>
class AsyncOnce;

// One provider per account, built on first use for the provider type the
// store registers for the account, and kept for the life of the cache. A
// build that fails (no credentials, no accounts service) is not kept: the
// next use tries again.
class ProviderCache {
public:
    // Raises when no accounts service is available.
    using AccountsSource = std::function<std::shared_ptr<MailAccounts>()>;

    // Reads only the account's provider type from the store.
    ProviderCache(StoreSource<AccountStore> store, AccountsSource accounts);
    ~ProviderCache();

    QCoro::Task<std::shared_ptr<MailProvider>> providerFor(QString accountId);
    // Drops the account's provider, so that the next use builds one for the
    // account as it is registered then.
    void forget(const QString& accountId);

private:
    QCoro::Task<std::shared_ptr<MailProvider>> build(QString accountId);

    StoreSource<AccountStore> store_;
    AccountsSource accounts_;
    QHash<QString, std::shared_ptr<AsyncOnce<MailProvider>>> providers_;
};

}  // namespace fenro
