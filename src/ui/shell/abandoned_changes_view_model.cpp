/*
 * Keeps a list of the mail operations the controller has given up on and offers the oldest for
 * retry or discard. setScope() follows a scope, watchMail() listens to the mail controller that
 * scope holds at the time, and add() collects its reports. Retry and discard take the change off
 * the list before asking the controller, so the next one shows without waiting for the answer.
 */
#include "ui/shell/abandoned_changes_view_model.h"

#include "ui/app/screen_services.h"
#include "core/logging/log.h"
#include "mail/controller/mail_controller.h"

#include <QHash>

#include <algorithm>

namespace fenro {
namespace {

const QString changeFailurePrefix = QStringLiteral("Could not change the message: ");

// The action, as the sentence "Could not … on the server" names it.
QString actionText(const QString& operation)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("markRead"), QStringLiteral("mark a message read")},
        {QStringLiteral("markUnread"), QStringLiteral("mark a message unread")},
        {QStringLiteral("archive"), QStringLiteral("archive a message")},
        {QStringLiteral("move"), QStringLiteral("move a message")},
        {QStringLiteral("delete"), QStringLiteral("delete a message")},
        {QStringLiteral("star"), QStringLiteral("star a message")},
        {QStringLiteral("unstar"), QStringLiteral("unstar a message")},
        {QStringLiteral("markSpam"), QStringLiteral("report a message as spam")},
    };
    // An operation without an entry still gives a whole sentence: "Could not change a message on
    // the server."
    return texts.value(operation, QStringLiteral("change a message"));
}

}  // namespace

AbandonedChangesViewModel::AbandonedChangesViewModel(QObject* parent) : QObject(parent), work_(this, logUi) {}

void AbandonedChangesViewModel::setScope(AppScope* scope)
{
    if (scope == scope_)
        return;
    // Keeps a scope that was left behind from calling watchMail() on this object.
    if (scope_)
        scope_->disconnect(this);
    scope_ = scope;
    work_.setNotices(scope_ ? scope_->sharedNotices() : nullptr);
    if (scope_) {
        // Called once for the present controller and again at each replacement, because the
        // connection is to one controller object.
        watchMail();
        connect(scope_, &AppScope::mailControllerReplaced, this, &AbandonedChangesViewModel::watchMail);
    }
    emit scopeChanged();
}

void AbandonedChangesViewModel::watchMail()
{
    // The waiting changes were reported by the former controller, and a retry would send their ids
    // to the new one.
    changes_.clear();
    emit changesChanged();
    const auto controller = scope_->services().mailController();
    connect(controller.get(), &MailController::operationAbandoned, this,
            [this](const QString& accountId, const QString&, const QString& operation, const QString& operationId) {
                add(accountId, operation, operationId);
            });
}

void AbandonedChangesViewModel::add(const QString& accountId, const QString& operation, const QString& operationId)
{
    // The operation id alone decides. A report is ignored only while the same id still waits; once
    // taken off the list, it can be added again.
    const bool known = std::any_of(changes_.begin(), changes_.end(),
                                   [&](const AbandonedChange& change) { return change.operationId == operationId; });
    if (known)
        return;
    changes_.push_back({accountId, operation, operationId});
    emit changesChanged();
}

QString AbandonedChangesViewModel::text() const
{
    if (changes_.empty())
        return {};
    // With three changes waiting and "archive" first, the text is "Could not archive a message on
    // the server. 2 more changes wait."
    QString text = QStringLiteral("Could not %1 on the server.").arg(actionText(changes_.front().operation));
    if (changes_.size() > 1)
        text += QStringLiteral(" %1 more changes wait.").arg(changes_.size() - 1);
    return text;
}

// The list must not be empty, which both callers check first. The change is copied before the
// erase, which destroys the element in the list.
AbandonedChangesViewModel::AbandonedChange AbandonedChangesViewModel::takeFirst()
{
    const AbandonedChange first = changes_.front();
    changes_.erase(changes_.begin());
    emit changesChanged();
    return first;
}

void AbandonedChangesViewModel::retry()
{
    if (changes_.empty() || !scope_)
        return;
    // A failed request does not put the change back; it is only reported, with the prefix above.
    const AbandonedChange change = takeFirst();
    const auto controller = scope_->services().mailController();
    work_.run("abandoned change retry", controller->retryOperation(change.accountId, change.operationId),
              changeFailurePrefix);
}

void AbandonedChangesViewModel::discard()
{
    if (changes_.empty() || !scope_)
        return;
    // As in retry(), the change leaves the list whether or not the controller manages to discard
    // it.
    const AbandonedChange change = takeFirst();
    const auto controller = scope_->services().mailController();
    work_.run("abandoned change discard", controller->discardOperation(change.accountId, change.operationId),
              changeFailurePrefix);
}

}  // namespace fenro
