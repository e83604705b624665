/*
 * Finds a calendar invitation in a stored message and mails the user's answer to its organizer.
 * invitationIn looks for a calendar attachment in the store, downloads it through the account's
 * provider and parses it; answer() runs the same steps again, so it needs no earlier call, and
 * then sends a draft with a sentence of text and the calendar reply. Reading treats a missing or
 * unparsable invitation as an empty result, whereas answering throws.
 */
#include "mail/controller/invitations.h"

#include "core/async/clock.h"
#include "core/logging/log.h"
#include "core/text_exception.h"
#include "mail/provider/mail_provider.h"
#include "store/contracts/mailbox_store.h"

#include <algorithm>
#include <stdexcept>

namespace fenro {
namespace {

const QString replyMethod = QStringLiteral("REPLY");

bool isCalendarPart(const MailAttachment& attachment)
{
    const QString type = attachment.mimeType.value_or(QString()).toLower();
    // Any one sign is enough: a part typed application/octet-stream but named "Invite.ICS" counts
    // too.
    return type == QLatin1String("text/calendar") || type == QLatin1String("application/ics")
        || attachment.filename.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive);
}

QString inviteeOf(const CalendarInvitation& invitation, const QString& accountId)
{
    // The account id serves as its mail address. Only that side is lowered, so attendee addresses
    // have to be lower-case already to match; with no match the invitee is empty.
    const auto invited = std::find_if(invitation.attendees.begin(), invitation.attendees.end(),
                                      [&](const CalendarPerson& person) { return person.address == accountId.toLower(); });
    return invited == invitation.attendees.end() ? QString() : invited->address;
}

QString answerVerb(Participation answer)
{
    switch (answer) {
    case Participation::accepted:
        return QStringLiteral("accepted");
    case Participation::tentative:
        return QStringLiteral("tentatively accepted");
    case Participation::declined:
        return QStringLiteral("declined");
    default:
        return QStringLiteral("answered");
    }
}

}  // namespace

QString invitationAnswerSubject(const CalendarInvitation& invitation, Participation answer)
{
    const QString prefix = answer == Participation::accepted ? QStringLiteral("Accepted")
        : answer == Participation::tentative                ? QStringLiteral("Tentative")
        : answer == Participation::declined                 ? QStringLiteral("Declined")
                                                            : QStringLiteral("Answered");
    return prefix + QStringLiteral(": ") + (invitation.summary.isEmpty() ? QStringLiteral("(no title)") : invitation.summary);
}

Invitations::Invitations(StoreSource<MailboxStore> store, ProviderSource providers, std::shared_ptr<Clock> clock)
    : store_(std::move(store)), providers_(std::move(providers)), clock_(std::move(clock))
{
}

QCoro::Task<std::optional<ReceivedInvitation>> Invitations::invitationIn(StoredMessage message)
{
    auto store = co_await store_();
    const std::vector<MailAttachment> attachments = co_await store->attachmentsFor(message.accountId, message.remoteId);
    // Only the first calendar part is read; when it cannot be parsed, later ones are not tried.
    const auto part = std::find_if(attachments.begin(), attachments.end(), isCalendarPart);
    if (part == attachments.end())
        co_return std::nullopt;
    auto provider = co_await providers_(message.accountId);
    const QByteArray ics = co_await provider->downloadAttachment(message.remoteId, part->id);
    const auto invitation = parseCalendarInvitation(ics);
    if (!invitation) {
        qCInfo(logInvites) << "calendar part of" << message.key() << "is no readable invitation";
        co_return std::nullopt;
    }
    co_return ReceivedInvitation{.invitation = *invitation,
                                 .ics = ics,
                                 .attachment = *part,
                                 .invitee = inviteeOf(*invitation, message.accountId)};
}

QCoro::Task<> Invitations::answer(StoredMessage message, Participation answer, std::optional<QString> comment)
{
    const auto received = co_await invitationIn(message);
    // Checked before anything is built or sent. The organizer is needed because the answer goes to
    // that address alone.
    if (!received || !received->canAnswer() || !received->invitation.organizer)
        throw TextException(QStringLiteral("This invitation cannot be answered from this account."));
    // Refers into received, which lives in the coroutine frame and so outlasts the awaits below.
    const CalendarInvitation& invitation = received->invitation;
    const QByteArray reply = calendarReply(received->ics, received->invitee, answer, comment, clock_->now());
    QString text = QStringLiteral("%1 has %2 this invitation.").arg(received->invitee, answerVerb(answer));
    // A blank comment adds nothing to the text. calendarReply above gets the comment as given,
    // untrimmed.
    if (comment && !comment->trimmed().isEmpty())
        text += QStringLiteral("\n\n") + comment->trimmed();
    DraftMessage draft;
    draft.to = {invitation.organizer->address};
    draft.subject = invitationAnswerSubject(invitation, answer);
    draft.text = text;
    // With no HTML set, buildOutgoingMessage makes this a multipart/alternative of plain text and
    // a text/calendar part with method REPLY.
    draft.calendar = CalendarPart{.method = replyMethod, .ics = reply};
    auto provider = co_await providers_(message.accountId);
    co_await provider->send(std::move(draft));
    qCInfo(logInvites) << "answered the invitation of" << message.key() << "with" << participationName(answer);
}

}  // namespace fenro
