/*
 * Drives the vault card and the background backups on top of the vault service, the secure store
 * and the account store. An operation started by the user sets `busy`, awaits the service, then
 * settles the state with a result or an error text. Backups run from the account list or a
 * provider name down to backupSecret, which reads the stored value and pushes it. A restore runs
 * the other way: opened secrets are written to the secure store and mail accounts are registered
 * from them. The request methods start these tasks without waiting, and their outcome arrives
 * through signals.
 */
#include "services/vault/vault_sync_controller.h"

#include "core/async/clock.h"

#include "core/logging/log.h"
#include "core/logging/error_text.h"

#include "core/storage/secret_vault.h"
#include "core/storage/secure_store_keys.h"
#include "store/contracts/account_store.h"
#include "store/records/mail_vocabulary.h"
#include "services/vault/vault_exists.h"
#include "services/vault/vault_phrase_mismatch.h"
#include "services/vault/vault_service.h"

namespace fenro {
namespace {

// These texts are stored inside vault entries and compared again in putRestoredSecrets. If one is
// changed, mail entries already uploaded under the old text are still written to the secure store,
// but their accounts are no longer registered.
const QString mailOauthKind = QStringLiteral("mail_oauth");
const QString imapConfigKind = QStringLiteral("imap_config");
const QString aiKeyKind = QStringLiteral("ai_key");

}  // namespace

const QStringList VaultSyncController::aiProviders = {
    QStringLiteral("openrouter"), QStringLiteral("openai"), QStringLiteral("anthropic"), QStringLiteral("gemini")};

VaultSyncController::VaultSyncController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

VaultSyncController::~VaultSyncController() = default;

// The one place where the state is replaced. `changed` is emitted even when the new state equals
// the old one, and it serves all four properties.
void VaultSyncController::setState(VaultSyncState state)
{
    state_ = std::move(state);
    emit changed();
}

QCoro::Task<> VaultSyncController::load()
{
    try {
        const bool enabled = co_await services_.vault->isEnabled();
        // `busy` is passed as missing, so a load that finishes during another operation does not
        // end that operation's busy display. An earlier error is cleared.
        setState(state_.copyWith(std::nullopt, enabled));
    } catch (...) {
        // The card shows the last known state.
        qCWarning(logVault) << "vault state not read:" << currentFailureKind();
    }
}

QCoro::Task<std::optional<QString>> VaultSyncController::enable()
{
    // Marks the operation as running and clears the last error, while `enabled` keeps its value
    // until the outcome is known.
    setState(state_.copyWith(true, std::nullopt));
    std::optional<QString> failure;
    bool existing = false;
    QString phrase;
    try {
        phrase = co_await services_.vault->enable();
        // The vault key is stored by now, which the backup below depends on: push() drops secrets
        // while no key is there.
        setState(state_.copyWith(false, true));
        co_await backupAll();
    } catch (const VaultExists&) {
        existing = true;
        failure = QStringLiteral("This account already has a vault from another device. Restore it with its recovery "
                                 "phrase instead.");
    } catch (const std::exception& error) {
        failure = QStringLiteral("Could not turn on sync: ") + fenro::errorText(error);
    }
    if (failure) {
        // The state is settled before the signal, so a receiver of `restoreOffered` already sees
        // `busy` off and the error text in place.
        setState(state_.copyWith(false, std::nullopt, *failure));
        if (existing)
            emit restoreOffered();
        co_return std::nullopt;
    }
    co_return std::optional<QString>(phrase);
}

QCoro::Task<> VaultSyncController::disable()
{
    setState(state_.copyWith(true, std::nullopt));
    try {
        co_await services_.vault->disable();
        setState(state_.copyWith(false, false));
    } catch (const std::exception& error) {
        // `enabled` is left as it was, so the card goes on showing sync as on after a failed
        // turn-off.
        setState(state_.copyWith(false, std::nullopt, QStringLiteral("Could not turn off: ") + fenro::errorText(error)));
    }
}

// Works through the secrets one after another. A secret that fails is logged in backupSecret and
// the loop goes on, but a failure to reach or read the account store is raised to the caller.
QCoro::Task<> VaultSyncController::backupAll()
{
    const std::shared_ptr<AccountStore> accounts = co_await services_.accountStore();
    const std::vector<QString> accountIds = co_await accounts->accountIds();
    for (const QString& accountId : accountIds) {
        const std::optional<QString> providerType = co_await accounts->providerTypeOf(accountId);
        // An account without a recorded provider type is treated as Gmail, so its OAuth credential
        // is looked up and the entry is marked "mail_oauth".
        co_await backupAccount(accountId, providerType.value_or(vocabulary::providerType::gmail));
    }
    for (const QString& provider : aiProviders)
        co_await backupAiKey(provider);
}

// The provider type decides both the secure-store key and the entry kind, and the two must agree:
// "imap_smtp" gives the IMAP configuration, any other type the OAuth credential.
QCoro::Task<> VaultSyncController::backupAccount(QString accountId, QString providerType)
{
    const bool imap = providerType == vocabulary::providerType::imapSmtp;
    const QString key = imap ? secureKeys::imapConfig(accountId) : secureKeys::mailOauth(accountId);
    co_await backupSecret(key, imap ? imapConfigKind : mailOauthKind, accountId, providerType);
}

QCoro::Task<> VaultSyncController::backupAiKey(QString provider)
{
    co_await backupSecret(secureKeys::aiKey(provider), aiKeyKind, provider, QString());
}

// Also reached while sync is off; push() then sends nothing. The secure-store key doubles as the
// entry id, which is what lets a restore write the value back to the same place.
QCoro::Task<> VaultSyncController::backupSecret(QString key, QString kind, QString account, QString providerType)
{
    try {
        const std::optional<QString> value = co_await services_.secrets->read(key);
        // Nothing stored is a normal case, such as an AI provider without a personal key, and no
        // entry is written for it.
        if (!value)
            co_return;
        VaultSecret secret{.key = key, .kind = kind, .account = account, .providerType = providerType, .secret = *value};
        co_await services_.vault->push(std::move(secret));
    } catch (...) {
        // Backups run in the background; the next one tries again.
        qCWarning(logVault) << "backup of a" << kind << "secret failed:" << currentFailureKind();
    }
}

QCoro::Task<> VaultSyncController::forgetAiKey(QString provider)
{
    try {
        // Must build the same key as backupAiKey, because that key is the entry id on the server.
        co_await services_.vault->forget(secureKeys::aiKey(provider));
    } catch (...) {
        // A stale backup of a removed key is dropped by the next turn-off.
        qCWarning(logVault) << "AI key backup of" << provider << "not removed:" << currentFailureKind();
    }
}

QCoro::Task<std::optional<VaultCount>> VaultSyncController::restore(QString phrase)
{
    setState(state_.copyWith(true, std::nullopt));
    std::optional<QString> failure;
    VaultCount count;
    try {
        VaultRestore restored = co_await services_.vault->restore(phrase);
        // The sizes are taken before the secrets are moved out on the way to putRestoredSecrets;
        // afterwards the vector could no longer be counted.
        count = {.restored = static_cast<int>(restored.secrets.size()),
                 .skipped = static_cast<int>(restored.skippedEntries.size())};
        co_await putRestoredSecrets(std::move(restored.secrets));
    } catch (const VaultPhraseMismatch&) {
        failure = QStringLiteral("That phrase doesn't match this account's vault.");
    } catch (const std::exception& error) {
        failure = QStringLiteral("Could not restore: ") + fenro::errorText(error);
    }
    if (failure) {
        setState(state_.copyWith(false, std::nullopt, failure));
        co_return std::nullopt;
    }
    // Sync is reported as on only once the secrets are stored and the accounts registered. Skipped
    // entries do not prevent this.
    setState(state_.copyWith(false, true));
    co_return std::optional<VaultCount>(count);
}

// AI keys need only the secure-store write; mail credentials also get their account registered.
QCoro::Task<> VaultSyncController::putRestoredSecrets(std::vector<VaultSecret> secrets)
{
    std::shared_ptr<AccountStore> accounts;
    for (const VaultSecret& secret : secrets) {
        // The credential is written before its account is registered, so a failed write does not
        // leave a newly registered account without one.
        co_await services_.secrets->write(secret.key, secret.secret);
        if (secret.kind != mailOauthKind && secret.kind != imapConfigKind)
            continue;
        // Fetched at the first mail credential and then reused, so a vault holding only AI keys
        // does not touch the account store.
        if (!accounts)
            accounts = co_await services_.accountStore();
        co_await accounts->registerAccount(secret.account, secret.providerType);
        // The clock is optional; without it, the account is registered but no connection time is
        // noted.
        if (services_.clock)
            co_await accounts->markConnected(secret.account, services_.clock->now());
    }
}

QString VaultSyncController::title() const
{
    return state_.enabled ? QStringLiteral("Multi-device sync is on") : QStringLiteral("Multi-device sync is off");
}

// The enabled state wins over `signedIn`, so the sign-in hint appears only while sync is off.
QString VaultSyncController::subtitle(bool signedIn) const
{
    if (state_.enabled)
        return QStringLiteral("Mailbox connections and AI keys are backed up end-to-end encrypted. Only your recovery "
                              "phrase can read them; we cannot.");
    if (signedIn)
        return QStringLiteral("Back up your mailbox connections, encrypted with a recovery phrase only you hold, so new "
                              "devices set up in seconds.");
    return QStringLiteral("Sign in first, then back up your mailbox connections for your other devices.");
}

// For example, 2 restored and 1 skipped gives "2 credentials restored. 1 could not be opened and
// was skipped."; with 0 skipped, the second sentence is left out.
QString VaultSyncController::restoredMessage(VaultCount count)
{
    QString message = count.restored == 1 ? QStringLiteral("1 credential restored.")
                                          : QString::number(count.restored) + QStringLiteral(" credentials restored.");
    if (count.skipped == 1)
        message += QStringLiteral(" 1 could not be opened and was skipped.");
    else if (count.skipped > 1)
        message += QStringLiteral(" %1 could not be opened and were skipped.").arg(count.skipped);
    return message;
}

// The returned task is dropped, which does not stop it: a QCoro task starts at once and runs on by
// itself. Nobody sees an exception from it, so load() handles its own.
void VaultSyncController::requestLoad()
{
    load();
}

void VaultSyncController::requestEnable()
{
    runEnable();
}

void VaultSyncController::requestDisable()
{
    disable();
}

void VaultSyncController::requestBackupAll()
{
    runBackupAll();
}

// Wraps backupAll because requestBackupAll drops the task, and an account store failure would
// otherwise go unlogged.
QCoro::Task<> VaultSyncController::runBackupAll()
{
    try {
        co_await backupAll();
    } catch (...) {
        // The local account list could not be read; nothing was sent.
        qCWarning(logVault) << "backup of every secret failed:" << currentFailureKind();
    }
}

void VaultSyncController::requestRestore(const QString& phrase)
{
    runRestore(phrase);
}

// The phrase is passed on through the signal alone and is not kept in the state, so a receiver
// must be connected before the request.
QCoro::Task<> VaultSyncController::runEnable()
{
    const std::optional<QString> phrase = co_await enable();
    if (phrase)
        emit phraseIssued(*phrase);
}

QCoro::Task<> VaultSyncController::runRestore(QString phrase)
{
    const std::optional<VaultCount> count = co_await restore(std::move(phrase));
    if (!count)
        co_return;
    // The callback runs before the notice is emitted, so it has returned by the time the success
    // message appears.
    if (services_.credentialsRestored)
        services_.credentialsRestored();
    emit restoreSucceeded(restoredMessage(*count));
}

}  // namespace fenro
