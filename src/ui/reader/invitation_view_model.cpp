/*
 * Loads the invitation of the shown message and keeps the state of its event card. startOver
 * clears that state and starts loadInvitation, which publishes the invitation and then lets
 * loadChanges compare it with an earlier one from the same thread. The getters derive their texts
 * from invitation_ on each read, so a changed signal is enough to refresh the card. An answer
 * passes through busy_ to answerText_, and either of them keeps a second answer from being sent.
 */
#include "ui/reader/invitation_view_model.h"

#include "core/native/url_launcher.h"
#include "mail/controller/mail_controller.h"
#include "ui/reader/invitation_texts.h"

#include <QUrl>

namespace fenro {
namespace {

QString personText(const CalendarPerson& person)
{
    return person.name && *person.name != person.address ? *person.name + QStringLiteral(" <") + person.address + QLatin1Char('>')
                                                         : person.address;
}

QString sentText(Participation answer)
{
    switch (answer) {
    case Participation::accepted:
        return QStringLiteral("You accepted. The organiser has your answer.");
    case Participation::tentative:
        return QStringLiteral("You answered maybe. The organiser has your answer.");
    default:
        return QStringLiteral("You declined. The organiser has your answer.");
    }
}

}  // namespace

InvitationViewModel::InvitationViewModel(QObject* parent) : ShownMessageViewModel(parent) {}

void InvitationViewModel::startOver()
{
    // Raised before anything is loaded, so a load still waiting for the previous message finds
    // another number and drops its result.
    ++generation_;
    invitation_.reset();
    changes_.clear();
    answerText_.clear();
    busy_ = false;
    emit changed();
    if (shownMessage() && services().mail)
        work().runQuietly("invitation", loadInvitation(*shownMessage(), generation_));
}

// The message is taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> InvitationViewModel::loadInvitation(StoredMessage message, int generation)
{
    const auto received = co_await work().guard(services().mail->invitationFor(message));
    if (generation != generation_ || !received)
        co_return;
    invitation_ = received;
    // Shows the card at once; the comparison reads the whole thread and may follow later.
    emit changed();
    co_await loadChanges(message, received->invitation, generation);
}

// An update or a cancellation says what changed against the last invitation
// of the same event earlier in the conversation.
QCoro::Task<> InvitationViewModel::loadChanges(StoredMessage message, CalendarInvitation shown, int generation)
{
    // Sequence 0 is the first issue of an event, so there is nothing earlier to compare with.
    if (shown.sequence == 0 || !message.threadId)
        co_return;
    const std::vector<FoundMessage> thread = co_await work().guard(services().mail->threadFor(message));
    std::optional<CalendarInvitation> earlier;
    for (const FoundMessage& other : thread) {
        // Only messages listed before the shown one are candidates, so the search ends here.
        if (other.message.remoteId == message.remoteId)
            break;
        const auto received = co_await work().guard(services().mail->invitationFor(other.message));
        // A later match replaces an earlier one: with sequences 0 and 1 listed before a shown 2,
        // the comparison is with 1. The uid keeps other events in the thread out.
        if (received && received->invitation.uid == shown.uid && received->invitation.sequence < shown.sequence)
            earlier = received->invitation;
    }
    if (generation != generation_ || !earlier)
        co_return;
    changes_ = invitationChanges(*earlier, shown, QTimeZone::systemTimeZone());
    emit changed();
}

bool InvitationViewModel::cancelled() const
{
    return invitation_ && invitation_->invitation.cancelled();
}

QString InvitationViewModel::title() const
{
    if (!invitation_)
        return {};
    return invitation_->invitation.summary.isEmpty() ? QStringLiteral("(no title)") : invitation_->invitation.summary;
}

QString InvitationViewModel::whenText() const
{
    return invitation_ ? eventWhenText(invitation_->invitation.time, QTimeZone::systemTimeZone()) : QString();
}

QString InvitationViewModel::organiserWhenText() const
{
    // The fenro:: prefix is needed: inside the class the plain name finds this method, which hides
    // the free function.
    return invitation_ ? fenro::organiserWhenText(invitation_->invitation.time, QTimeZone::systemTimeZone()).value_or(QString())
                       : QString();
}

QString InvitationViewModel::recurrenceText() const
{
    if (!invitation_ || !invitation_->invitation.recurrence)
        return {};
    // The count of left-out occurrences follows the rule only when there are some, as in "(2 left
    // out)".
    const int skipped = invitation_->invitation.exceptions;
    return *invitation_->invitation.recurrence
        + (skipped > 0 ? QStringLiteral(" (%1 left out)").arg(skipped) : QString());
}

QString InvitationViewModel::location() const
{
    return invitation_ ? invitation_->invitation.location.value_or(QString()) : QString();
}

QString InvitationViewModel::organiser() const
{
    return invitation_ && invitation_->invitation.organizer ? personText(*invitation_->invitation.organizer) : QString();
}

QStringList InvitationViewModel::attendees() const
{
    QStringList lines;
    if (invitation_) {
        for (const CalendarPerson& person : invitation_->invitation.attendees)
            lines << personText(person) + QStringLiteral(" — ") + participationText(person.participation);
    }
    return lines;
}

bool InvitationViewModel::canAnswer() const
{
    // A sent answer leaves answerText_ filled, so the buttons stay off until startOver clears it.
    return invitation_ && invitation_->canAnswer() && !busy_ && answerText_.isEmpty();
}

void InvitationViewModel::answer(const QString& answer, const QString& comment)
{
    // An unknown word yields no participation, and the call then does nothing.
    const auto participation = answerOfWord(answer);
    if (!shownMessage() || !participation || !canAnswer())
        return;
    // Set before send is called, because the coroutine starts running at once and clears the flag
    // itself when it is done.
    busy_ = true;
    emit changed();
    work().run("invitation answer", send(*shownMessage(), *participation, comment), [this](const QString& reason) {
        // On failure send does not reach its own reset, so the flag is cleared here and the person
        // can answer again.
        busy_ = false;
        answerText_.clear();
        emit changed();
        work().notify({.text = QStringLiteral("Could not send the answer: ") + reason});
    });
}

QCoro::Task<> InvitationViewModel::send(StoredMessage message, Participation answer, QString comment)
{
    // A comment of blanks alone is sent as no comment; others lose the blanks at their ends.
    const std::optional<QString> note = comment.trimmed().isEmpty() ? std::nullopt : std::optional(comment.trimmed());
    co_await work().guard(services().mail->answerInvitation(message, answer, note));
    busy_ = false;
    answerText_ = sentText(answer);
    emit changed();
}

void InvitationViewModel::openInCalendar()
{
    if (shownMessage() && invitation_)
        work().run("invitation opening", open(*shownMessage(), invitation_->attachment),
                   QStringLiteral("Could not open the event: "));
}

QCoro::Task<> InvitationViewModel::open(StoredMessage message, MailAttachment attachment)
{
    const QString path = co_await work().guard(services().mail->saveAttachmentToDisk(message, attachment));
    // When nothing could open the saved file, the person is at least told where it lies.
    if (!services().urlLauncher || !services().urlLauncher->open(QUrl::fromLocalFile(path)))
        work().notify({.text = QStringLiteral("Saved to ") + path});
}

}  // namespace fenro
