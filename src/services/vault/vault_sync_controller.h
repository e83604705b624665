#pragma once

#include "services/vault/vault_secret.h"
#include "services/vault/vault_sync_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fenro {

class Clock;

class AccountStore;

// How many secrets a restore brought back, and how many entries it skipped
// because they could not be opened.
struct VaultCount {
    int restored = 0;
    int skipped = 0;

    bool operator==(const VaultCount&) const = default;
};

class SecretVault;
class VaultService;

// The state holder of the credential vault: turns sync on and off, backs up
// single credentials as they change, and restores a vault onto this device.
// Background backups never raise; user-visible failures become `error`.
class VaultSyncController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    struct Services {
        std::shared_ptr<VaultService> vault{};
        std::shared_ptr<SecretVault> secrets{};
        std::function<QCoro::Task<std::shared_ptr<AccountStore>>()> accountStore{};
        // When a restored account counts as connected on this device: the
        // mail its mailbox holds by then is not screened as new.
        std::shared_ptr<Clock> clock{};
        // Optional: told after a successful restore, so that the mail core
        // can pick up the restored accounts.
        std::function<void()> credentialsRestored{};
    };

    // The AI providers whose personal keys are backed up, in order.
    static const QStringList aiProviders;

    explicit VaultSyncController(Services services, QObject* parent = nullptr);
    ~VaultSyncController() override;

    const VaultSyncState& state() const { return state_; }
    bool enabled() const { return state_.enabled; }
    bool busy() const { return state_.busy; }
    QString errorText() const { return state_.error.value_or(QString()); }
    // The vault card's heading and the line under it.
    QString title() const;
    Q_INVOKABLE QString subtitle(bool signedIn) const;

    // Reads whether the vault key is stored; failures are ignored.
    QCoro::Task<> load();
    // The new recovery phrase, or none after a failure (then in `error`).
    // When the user already has a vault, nothing changes and
    // `restoreOffered` asks for its phrase instead.
    QCoro::Task<std::optional<QString>> enable();
    QCoro::Task<> disable();
    // Every registered account's credential, then every personal AI key.
    QCoro::Task<> backupAll();
    QCoro::Task<> backupAccount(QString accountId, QString providerType);
    QCoro::Task<> backupAiKey(QString provider);
    QCoro::Task<> forgetAiKey(QString provider);
    // What was restored and skipped, or none after a failure (then in
    // `error`). The phrase is taken as typed.
    QCoro::Task<std::optional<VaultCount>> restore(QString phrase);

    // The notice after a restore: "1 credential restored." or the count
    // followed by " credentials restored.", then how many entries were
    // skipped, if any.
    static QString restoredMessage(VaultCount count);

    // For the vault card; they start the operation and return at once.
    Q_INVOKABLE void requestLoad();
    // Emits `phraseIssued` when sync was turned on.
    Q_INVOKABLE void requestEnable();
    Q_INVOKABLE void requestDisable();
    Q_INVOKABLE void requestBackupAll();
    // Emits `restoreSucceeded` with the notice when the vault was restored.
    Q_INVOKABLE void requestRestore(const QString& phrase);

signals:
    void changed();
    void phraseIssued(const QString& phrase);
    void restoreSucceeded(const QString& message);
    // Turning sync on found the user's vault: ask for its phrase.
    void restoreOffered();

private:
    QCoro::Task<> runEnable();
    QCoro::Task<> runRestore(QString phrase);
    QCoro::Task<> runBackupAll();
    QCoro::Task<> backupSecret(QString key, QString kind, QString account, QString providerType);
    QCoro::Task<> putRestoredSecrets(std::vector<VaultSecret> secrets);
    void setState(VaultSyncState state);

    Services services_;
    VaultSyncState state_;
};

}  // namespace fenro
