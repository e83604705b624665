#pragma once

#include "mail/accounts/mail_accounts.h"

#include <functional>
#include <memory>

namespace fenro {

class SecureStore;

// Builds a new provider per account and connects IMAP accounts. IMAP
// settings live in the secure store under "imap_config_" + address and are
// read afresh by every provider operation. Gmail and Microsoft accounts are
// served by `oauthProviders` when one is given.
class MailAccountsService final : public MailAccounts {
public:
    // A provider for a "gmail" or "microsoft" account (any type other than
    // "imap_smtp" arrives here).
    using OAuthProviders = std::function<std::shared_ptr<MailProvider>(QString accountId, QString providerType)>;

    explicit MailAccountsService(std::shared_ptr<SecureStore> secureStore, OAuthProviders oauthProviders = {});

    // Raises GoogleAuthException for Gmail and Microsoft accounts while no
    // OAuth providers are available.
    std::shared_ptr<MailProvider> providerFor(QString accountId, QString providerType) override;
    // Logs in and selects INBOX with the settings, logs out again, and only
    // then stores them. The library's error is raised unchanged and nothing
    // is stored when that fails.
    QCoro::Task<ConnectedAccount> connectImap(ImapConfig config) override;

private:
    std::shared_ptr<SecureStore> secureStore_;
    OAuthProviders oauthProviders_;
};

}  // namespace fenro
