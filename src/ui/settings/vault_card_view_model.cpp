/*
 * Derives the card's texts and button state from the vault controller and the platform session,
 * and passes the card's requests on to the vault. No state is copied: each read asks the
 * controllers afresh, and a change in either emits changed(), which makes the bindings read again.
 * The actions check that state themselves, so a call that does not fit it does nothing.
 */
#include "ui/settings/vault_card_view_model.h"

#include "services/platform/session_controller.h"
#include "services/vault/vault_sync_controller.h"
#include "ui/app/app_scope.h"
#include "ui/app/screen_services.h"

namespace fenro {

// Sign-in matters only while sync is off: on, idle and signed out still enables the actions, while
// off, idle and signed out disables them. Busy disables them in both states.
VaultCardLook VaultCardLook::of(bool syncOn, bool busy, bool signedIn)
{
    if (syncOn) {
        return {.title = QStringLiteral("Multi-device sync is on"),
                .subtitle = QStringLiteral("Mailbox connections and AI keys are backed up end-to-end encrypted. Only "
                                           "your recovery phrase can read them; we cannot."),
                .actionsEnabled = !busy};
    }
    return {.title = QStringLiteral("Multi-device sync is off"),
            .subtitle = signedIn ? QStringLiteral("Back up your mailbox connections, encrypted with a recovery phrase "
                                                  "only you hold, so new devices set up in seconds.")
                                 : QStringLiteral("Sign in first, then back up your mailbox connections for your "
                                                  "other devices."),
            .actionsEnabled = signedIn && !busy};
}

VaultCardViewModel::VaultCardViewModel(QObject* parent) : ScopedViewModel(parent) {}

void VaultCardViewModel::bindScope(AppScope& scope)
{
    setServices(scope.services().vaultSync(), scope.services().session());
}

void VaultCardViewModel::setServices(std::shared_ptr<VaultSyncController> vault,
                                     std::shared_ptr<SessionController> session)
{
    // The vault must not be null, since its load is requested below without a check.
    vault_ = std::move(vault);
    session_ = std::move(session);
    connect(vault_.get(), &VaultSyncController::changed, this, &VaultCardViewModel::changed);
    connect(vault_.get(), &VaultSyncController::phraseIssued, this, &VaultCardViewModel::phraseIssued);
    connect(vault_.get(), &VaultSyncController::restoreSucceeded, this, &VaultCardViewModel::restored);
    connect(vault_.get(), &VaultSyncController::restoreOffered, this, &VaultCardViewModel::restoreOffered);
    connect(session_.get(), &SessionController::changed, this, &VaultCardViewModel::changed);
    // Shows the present state at once. The load is requested last, when the connections that carry
    // its outcome are already made.
    emit changed();
    vault_->requestLoad();
}

bool VaultCardViewModel::syncOn() const
{
    // Before the services are set, sync reads as off and the user as signed out, so the card shows
    // the "off" texts with its actions disabled.
    return vault_ && vault_->enabled();
}

QString VaultCardViewModel::error() const
{
    return vault_ ? vault_->errorText() : QString();
}

VaultCardLook VaultCardViewModel::look() const
{
    return VaultCardLook::of(syncOn(), vault_ && vault_->busy(), signedIn());
}

bool VaultCardViewModel::signedIn() const
{
    return session_ && session_->isSignedIn();
}

void VaultCardViewModel::turnOn()
{
    // actionsEnabled() covers busy and sign-in; syncOn() then tells which pair of actions applies,
    // so turning on twice sends no second request once sync is on.
    if (vault_ && actionsEnabled() && !syncOn())
        vault_->requestEnable();
}

void VaultCardViewModel::turnOff()
{
    if (vault_ && actionsEnabled() && syncOn())
        vault_->requestDisable();
}

void VaultCardViewModel::backUpNow()
{
    if (vault_ && actionsEnabled() && syncOn())
        vault_->requestBackupAll();
}

void VaultCardViewModel::restore(const QString& phrase)
{
    // Trimming serves only the blank check; the vault receives the phrase as typed.
    if (vault_ && actionsEnabled() && !syncOn() && !phrase.trimmed().isEmpty())
        vault_->requestRestore(phrase);
}

}  // namespace fenro
