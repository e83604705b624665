/*
 * Presents the session's account address and name through the shell's account interface, reading
 * both afresh on each call and passing the session's change signal straight on.
 */
#include "ui/shell/session_account_source.h"

#include "services/platform/session_controller.h"

namespace fenro {

SessionAccountSource::SessionAccountSource(std::shared_ptr<SessionController> session, QObject* parent)
    : SignedInAccountSource(parent), session_(std::move(session))
{
    connect(session_.get(), &SessionController::changed, this, &SignedInAccountSource::signedInAccountChanged);
}

std::optional<SignedInAccount> SessionAccountSource::signedInAccount() const
{
    const QString email = session_->accountEmail();
    if (email.isEmpty())
        return std::nullopt;
    const QString name = session_->accountName();
    // An empty name becomes nullopt, so callers have one form of "no name" to test for.
    return SignedInAccount{.email = email, .userName = name.isEmpty() ? std::nullopt : std::optional<QString>(name)};
}

}  // namespace fenro
