/*
 * Fills the screening cards from the mail state and turns a click on a card into a stored
 * decision. accept, block and blockDomain find the message by its key and pass it to decide, which
 * starts the coroutine that saves it and then offers the undo. blockDomain may instead park the
 * message in awaitingConfirmation_, from where confirm sends it on and cancel drops it.
 */
#include "ui/screening/screening_view_model.h"

#include "ui/app/app_scope.h"
#include "mail/controller/mail_controller.h"
#include "mail/screening/screening_engine.h"

namespace fenro {
namespace {

QString emptyTextFor(const MailState& state)
{
    return state.connected() ? QStringLiteral("No senders waiting for review.")
                             : QStringLiteral("Connect an account to start screening new senders.");
}

QString noticeText(const StoredMessage& message, bool accept, bool wholeDomain)
{
    const QString verdict = accept ? QStringLiteral("Accepted") : QStringLiteral("Blocked");
    // With accept false and the domain example.org, a whole-domain decision reads "Blocked
    // example.org"; for a single sender the full address follows the verdict.
    const QString who = wholeDomain ? ScreeningEngine::domainOf(message.fromAddress) : message.fromAddress;
    return verdict + QLatin1Char(' ') + who;
}

}  // namespace

ScreeningViewModel::ScreeningViewModel(QObject* parent) : MailViewModel(parent) {}

QString ScreeningViewModel::confirmationTitle() const
{
    return QStringLiteral("Block an entire public email service?");
}

QString ScreeningViewModel::confirmationText() const
{
    if (!awaitingConfirmation_)
        return {};
    return ScreeningEngine::domainOf(awaitingConfirmation_->fromAddress) +
           QStringLiteral(" hosts millions of personal mailboxes. Blocking the whole domain silences every current "
                          "and future sender there.");
}

void ScreeningViewModel::mailStateChanged(const MailState& state)
{
    auto waiting = state.screening();
    // Read before `waiting` is moved into the cards, since a moved-from list no longer tells
    // whether anyone was waiting.
    const QString emptyText = waiting.empty() ? emptyTextFor(state) : QString();
    cards_.setMessages(std::move(waiting));
    if (emptyText != emptyText_) {
        emptyText_ = emptyText;
        emit emptyTextChanged();
    }
}

void ScreeningViewModel::accept(const QString& key)
{
    // A key whose card has gone in the meantime finds nothing, and the click has no effect.
    if (const auto message = cards_.find(key))
        decide(*message, true, false);
}

void ScreeningViewModel::block(const QString& key)
{
    if (const auto message = cards_.find(key))
        decide(*message, false, false);
}

void ScreeningViewModel::blockDomain(const QString& key)
{
    const auto message = cards_.find(key);
    if (!message)
        return;
    // The guard is asked before anything is saved: a refused domain ends here silently, and one
    // that needs a strong warning waits for confirm.
    switch (ScreeningEngine{}.domainBlockGuard(ScreeningEngine::domainOf(message->fromAddress))) {
    case DomainBlockGuard::refused:
        return;
    case DomainBlockGuard::requiresStrongWarning:
        // A copy of the message, so the question can still be answered after a new mail state has
        // replaced the cards.
        awaitingConfirmation_ = *message;
        emit confirmationChanged();
        return;
    case DomainBlockGuard::allowed:
        decide(*message, false, true);
        return;
    }
}

void ScreeningViewModel::confirm()
{
    if (!awaitingConfirmation_)
        return;
    // Copied out before the reset, which destroys the stored message. Closing the question first
    // also makes a second confirm do nothing.
    const StoredMessage message = *awaitingConfirmation_;
    awaitingConfirmation_.reset();
    emit confirmationChanged();
    decide(message, false, true);
}

void ScreeningViewModel::cancel()
{
    if (!awaitingConfirmation_)
        return;
    awaitingConfirmation_.reset();
    emit confirmationChanged();
}

void ScreeningViewModel::decide(const StoredMessage& message, bool accept, bool wholeDomain)
{
    // Without a controller the decision is dropped and no notice appears.
    if (controller())
        work().run("screening decision", decideWithUndo(message, accept, wholeDomain),
                   onErrorLine(QStringLiteral("Could not save the decision: ")));
}

// The message is taken by value because the caller's may be gone once the coroutine has been
// suspended.
QCoro::Task<> ScreeningViewModel::decideWithUndo(StoredMessage message, bool accept, bool wholeDomain)
{
    const std::shared_ptr<MailController> mail = controller();
    // The rule returned here is what the undo hands back, so the notice can only be made after the
    // decision has finished.
    const SenderRule rule = co_await work().guard(mail->decide(message, accept, wholeDomain));
    // The undo outlives this page: it holds the controller, not the page.
    const ScreenWork work = this->work();
    work.notify({.text = noticeText(message, accept, wholeDomain),
                 .actionLabel = QStringLiteral("Undo"),
                 .action = [work, mail, message, rule] { work.run("screening undo", mail->undoDecision(message, rule)); },
                 .shownFor = noticeTime});
}

}  // namespace fenro
