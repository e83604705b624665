#pragma once

#include "store/accounts/imap_config.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace fenro {

class MailProvider;

// The result of connecting an account.
struct ConnectedAccount {
    QString accountId{};
    QString providerType{};

    bool operator==(const ConnectedAccount&) const = default;
};

// What the mail core needs of the accounts service: a provider for an
// account, and connecting a new IMAP account.
class MailAccounts {
public:
    virtual ~MailAccounts() = default;

    // A new provider for the account; `providerType` is "gmail", "microsoft"
    // or "imap_smtp" (anything else is served as "gmail").
    virtual std::shared_ptr<MailProvider> providerFor(QString accountId, QString providerType) = 0;
    // Proves the settings against the server and stores them; raises the
    // server's or the library's error when they do not work.
    virtual QCoro::Task<ConnectedAccount> connectImap(ImapConfig config) = 0;
};

}  // namespace fenro
