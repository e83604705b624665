/*
 * Keeps a screen attached to the mail controller of its scope. A changed scope moves the
 * replacement subscription, a replaced controller binds the scope again, and binding moves the
 * state subscription and replays the state. Each connection is dropped before its successor is
 * made, so one screen never hears two controllers.
 */
#include "ui/folders/mail_view_model.h"

#include "ui/app/app_scope.h"
#include "mail/controller/mail_controller.h"
#include "ui/app/screen_services.h"

namespace fenro {

MailViewModel::MailViewModel(QObject* parent) : ScopedViewModel(parent)
{
    connect(this, &ScopedViewModel::scopeChanged, this, &MailViewModel::followControllerReplacement);
}

MailViewModel::~MailViewModel() = default;

void MailViewModel::setController(std::shared_ptr<MailController> controller)
{
    disconnect(stateConnection_);
    controller_ = std::move(controller);
    if (!controller_)
        return;
    stateConnection_ = connect(controller_.get(), &MailController::stateChanged, this,
                               [this](const MailState& state) { mailStateChanged(state); });
    // The signal reports later changes only, so the present state is passed on by hand. Connecting
    // before ensureRestored lets the screen hear changes which that call brings.
    mailStateChanged(controller_->state());
    controller_->ensureRestored();
}

void MailViewModel::bindScope(AppScope& scope)
{
    setController(scope.services().mailController());
}

void MailViewModel::followControllerReplacement()
{
    disconnect(replacementConnection_);
    if (AppScope* current = scope())
        replacementConnection_ = connect(current, &AppScope::mailControllerReplaced, this, [this, current] {
            bindScope(*current);
        });
}

void MailViewModel::setError(const QString& text)
{
    if (text == error_)
        return;
    error_ = text;
    emit errorChanged();
}

ScreenWork::FailureShower MailViewModel::onErrorLine(QString prefix)
{
    return [this, prefix](const QString& reason) { setError(prefix + reason); };
}

}  // namespace fenro
