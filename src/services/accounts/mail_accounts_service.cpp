/*
 * Hands out mail providers and connects IMAP accounts, with the secure store as the link between
 * the two. Connecting proves the settings on a live session, then writes them as JSON under a key
 * made from the address. An IMAP provider gets a callback that reads and parses that entry again.
 * The address is also returned as the account ID, so the key written and the key read agree.
 */
#include "services/accounts/mail_accounts_service.h"

#include "core/async/blocking.h"
#include "parsers/format_exception.h"
#include "parsers/json_fields.h"
#include "core/storage/secure_store.h"
#include "core/storage/secure_store_keys.h"
#include "mail/imap/imap_session.h"
#include "mail/imap/imap_smtp_provider.h"
#include "store/records/mail_vocabulary.h"
#include "mail/provider/provider_errors.h"

namespace fenro {

namespace {

// The account's IMAP settings as stored now; none when nothing is stored.
QCoro::Task<std::optional<ImapConfig>> readImapConfig(std::shared_ptr<SecureStore> secureStore, QString accountId)
{
    const QString key = secureKeys::imapConfig(accountId);
    const std::optional<QString> stored = co_await secureStore->read(key);
    if (!stored)
        co_return std::nullopt;
    // Text that does not parse raises, while a missing entry gives none, so the caller can tell
    // damaged settings from absent ones.
    const std::optional<json::Json> parsed = json::tryParse(stored->toStdString());
    if (!parsed)
        throw FormatException(QStringLiteral("The stored IMAP settings for %1 are not JSON.").arg(accountId));
    co_return std::optional<ImapConfig>(ImapConfig::fromJson(*parsed));
}

// Connects, logs in and selects INBOX, then logs out; a failed attempt logs
// out when the session is destroyed on the way out.
void proveImapSettings(const ImapConfig& config)
{
    ImapSession session(config);
    session.selectFolder(vocabulary::folder::inbox);
    session.close();
}

}  // namespace

MailAccountsService::MailAccountsService(std::shared_ptr<SecureStore> secureStore, OAuthProviders oauthProviders)
    : secureStore_(std::move(secureStore)), oauthProviders_(std::move(oauthProviders))
{
}

std::shared_ptr<MailProvider> MailAccountsService::providerFor(QString accountId, QString providerType)
{
    if (providerType == vocabulary::providerType::imapSmtp) {
        // The callback captures the shared pointer and not `this`, so the store stays alive as
        // long as the callback does, even when this service is gone.
        ImapConfigSource source = [secureStore = secureStore_](QString id) { return readImapConfig(secureStore, std::move(id)); };
        return std::make_shared<ImapSmtpProvider>(accountId, imapSessionFactory(accountId, std::move(source)));
    }
    if (!oauthProviders_)
        throw GoogleAuthException(QStringLiteral("Gmail and Microsoft 365 accounts are not available in this build."));
    return oauthProviders_(std::move(accountId), std::move(providerType));
}

QCoro::Task<ConnectedAccount> MailAccountsService::connectImap(ImapConfig config)
{
    // The lambda needs its own copy, because `config` is used again after the wait. An exception
    // from the session leaves through the co_await and so skips the write.
    auto prove = [config] { proveImapSettings(config); };
    co_await runBlocking(std::move(prove));
    const QString key = secureKeys::imapConfig(config.email);
    const QString settings = QString::fromStdString(config.toJson().dump());
    co_await secureStore_->write(key, settings);
    co_return ConnectedAccount{.accountId = config.email, .providerType = vocabulary::providerType::imapSmtp};
}

}  // namespace fenro
