#pragma once

#include "fakes/fake_mail_provider.h"
#include "mail/accounts/mail_accounts.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

namespace fenro::test {

// An accounts service that hands out one FakeMailProvider per account (the
// same one on every call, so a test can script and inspect it) and connects
// IMAP accounts as scripted.
class FakeMailAccounts final : public MailAccounts {
public:
    std::shared_ptr<MailProvider> providerFor(QString accountId, QString providerType) override;
    QCoro::Task<ConnectedAccount> connectImap(ImapConfig config) override;

    std::shared_ptr<FakeMailProvider> provider(const QString& accountId);

    // Accounts whose provider cannot be built.
    QSet<QString> unavailable;
    // The error text `connectImap` fails with; it succeeds when none is set.
    std::optional<QString> connectFailure;
    // "account type" of every providerFor call, that is of every provider
    // the caller asked to be built.
    QStringList lookups;

private:
    QHash<QString, std::shared_ptr<FakeMailProvider>> providers_;
};

}  // namespace fenro::test
