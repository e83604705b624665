/*
 * Keeps one fake provider per account id in a map, created on first request, so a test calling
 * provider() and code calling providerFor() get the same object. The lookup is recorded before an
 * unavailable account is refused, so refused requests also show up in `lookups`.
 */
#include "fakes/fake_mail_accounts.h"

#include "store/records/mail_vocabulary.h"

#include <stdexcept>

namespace fenro::test {

std::shared_ptr<FakeMailProvider> FakeMailAccounts::provider(const QString& accountId)
{
    auto& provider = providers_[accountId];
    if (!provider)
        provider = std::make_shared<FakeMailProvider>();
    return provider;
}

std::shared_ptr<MailProvider> FakeMailAccounts::providerFor(QString accountId, QString providerType)
{
    lookups << accountId + QLatin1Char(' ') + providerType;
    if (unavailable.contains(accountId))
        throw std::runtime_error("No stored credentials for " + accountId.toStdString());
    return provider(accountId);
}

QCoro::Task<ConnectedAccount> FakeMailAccounts::connectImap(ImapConfig config)
{
    if (connectFailure)
        throw std::runtime_error(connectFailure->toStdString());
    co_return ConnectedAccount{.accountId = config.email, .providerType = vocabulary::providerType::imapSmtp};
}

}  // namespace fenro::test
