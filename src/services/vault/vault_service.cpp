/*
 * Seals single secrets for the server and opens them again with keys derived from a recovery
 * phrase. Creating or restoring a vault ends in storeKey, which puts the derived key in the secure
 * store; push and forget look for that key on each call and do nothing without it. No enabled flag
 * or key is cached in the object, so the secure store alone decides whether the vault is on.
 * Opening goes through openEntry, which turns an unreadable entry into a skipped one.
 */
#include "services/vault/vault_service.h"

#include "core/logging/log.h"
#include "parsers/format_exception.h"
#include "parsers/json_fields.h"
#include "core/storage/secret_vault.h"
#include "core/storage/secure_store_keys.h"
#include "services/vault/recovery_phrase.h"
#include "services/vault/vault_api.h"
#include "services/vault/vault_codec.h"
#include "services/vault/vault_crypto_exception.h"
#include "services/vault/vault_exists.h"
#include "services/vault/vault_keys.h"
#include "services/vault/vault_phrase_mismatch.h"

namespace fenro {
namespace {

// Throws FormatException for text that is not a JSON object, which openEntry turns into a skipped
// entry.
VaultSecret secretFromPlaintext(const QString& entryId, const QString& plaintext)
{
    const std::optional<json::Json> map = json::tryParse(plaintext.toStdString());
    if (!map || !map->is_object())
        throw FormatException(QStringLiteral("The vault entry ") + entryId + QStringLiteral(" is not a JSON object."));
    return VaultSecret::fromJson(entryId, *map);
}

}  // namespace

VaultService::VaultService(std::shared_ptr<VaultApi> api, std::shared_ptr<SecretVault> secrets)
    : api_(std::move(api)), secrets_(std::move(secrets))
{
}

QCoro::Task<bool> VaultService::isEnabled()
{
    const std::optional<QString> key = co_await secrets_->read(secureKeys::vaultCredentialKey);
    co_return key.has_value();
}

QCoro::Task<QString> VaultService::enable()
{
    const std::optional<VaultSnapshot> existing = co_await api_->fetchVault();
    if (existing)
        throw VaultExists();
    QString phrase = RecoveryPhrase::generate();
    const VaultKeys keys = co_await VaultKeys::fromPhrase(phrase);
    QString kcv = co_await keys.makeKcv();
    // The key is stored only after the server accepted the vault; if creation fails, isEnabled
    // still answers false.
    co_await api_->createVault(kcv);
    co_await storeKey(keys);
    co_return phrase;
}

// The server's copy goes first: if that call fails, the key is still here, the vault still counts
// as on, and turning off can be tried again.
QCoro::Task<> VaultService::disable()
{
    co_await api_->deleteVault();
    co_await secrets_->deleteKey(secureKeys::vaultCredentialKey);
}

QCoro::Task<> VaultService::push(VaultSecret secret)
{
    const std::optional<VaultCodec> sealer = co_await codec();
    if (!sealer)
        co_return;
    // The entry id is sealed along with the text and must be the same when openEntry opens it, so
    // an entry cannot simply be moved to another id.
    QString blob = co_await sealer->seal(secret.key, QString::fromStdString(secret.toJson().dump()));
    co_await api_->putEntry(secret.key, blob);
}

QCoro::Task<VaultRestore> VaultService::restore(QString phrase)
{
    // Checked before anything else, so a mistyped phrase costs neither a request nor a key
    // derivation.
    if (!RecoveryPhrase::isValid(phrase))
        throw VaultPhraseMismatch();
    const std::optional<VaultSnapshot> snapshot = co_await api_->fetchVault();
    if (!snapshot)
        throw VaultPhraseMismatch();
    const VaultKeys keys = co_await VaultKeys::fromPhrase(phrase);
    // The check value tells a wrong phrase from damaged entries; without it, a wrong phrase would
    // look like a vault whose entries are all skipped.
    const bool matches = co_await keys.verifiesKcv(snapshot->kcv);
    if (!matches)
        throw VaultPhraseMismatch();
    const VaultCodec opener(keys);
    VaultRestore restored;
    for (const VaultEntry& entry : snapshot->entries) {
        std::optional<VaultSecret> secret = co_await openEntry(opener, entry);
        if (secret)
            restored.secrets.push_back(std::move(*secret));
        else
            restored.skippedEntries.push_back(entry.id);
    }
    // Reached even when entries were skipped, since the phrase is proven by then. An error that
    // openEntry does not catch leaves the loop earlier and stores no key.
    co_await storeKey(keys);
    co_return restored;
}

// `opener` is a reference held across suspension, so it must outlive the task; restore awaits the
// task while its own codec is alive.
QCoro::Task<std::optional<VaultSecret>> VaultService::openEntry(const VaultCodec& opener, VaultEntry entry)
{
    try {
        const QString plaintext = co_await opener.open(entry.id, entry.blob);
        co_return secretFromPlaintext(entry.id, plaintext);
    } catch (const VaultCryptoException&) {
    } catch (const FormatException&) {
    }
    qCWarning(logVault) << "a vault entry could not be opened and was skipped";
    co_return std::nullopt;
}

QCoro::Task<> VaultService::forget(QString entryKey)
{
    const bool enabled = co_await isEnabled();
    if (enabled)
        co_await api_->deleteEntry(std::move(entryKey));
}

// The secure store takes text, so the key bytes are written as Base64; codec() decodes the same
// form and both must change together.
QCoro::Task<> VaultService::storeKey(VaultKeys keys)
{
    const QByteArray bytes = co_await keys.credentialKeyBytes();
    co_await secrets_->write(secureKeys::vaultCredentialKey, QString::fromLatin1(bytes.toBase64()));
}

QCoro::Task<std::optional<VaultCodec>> VaultService::codec()
{
    const std::optional<QString> stored = co_await secrets_->read(secureKeys::vaultCredentialKey);
    if (!stored)
        co_return std::nullopt;
    const VaultKeys keys = VaultKeys::fromStoredKey(QByteArray::fromBase64(stored->toLatin1()));
    co_return std::optional<VaultCodec>(VaultCodec(keys));
}

}  // namespace fenro
