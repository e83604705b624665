#pragma once

#include "core/async/clock.h"
#include "mime/calendar_invitation.h"
#include "store/queries/mail_sources.h"
#include "store/records/stored_message.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace fenro {

class MailboxStore;

// A meeting invitation a message carries, as the reader shows it.
struct ReceivedInvitation {
    CalendarInvitation invitation{};
    // The calendar object as it came, for answering and for the desktop's
    // calendar.
    QByteArray ics{};
    MailAttachment attachment{};
    // The invited address that belongs to the receiving account; empty when
    // the invitation names none of its addresses.
    QString invitee{};

    bool canAnswer() const { return !invitee.isEmpty() && invitation.method == QLatin1String("REQUEST"); }

    bool operator==(const ReceivedInvitation&) const = default;
};

// Meeting invitations (iCalendar objects of RFC 5545 in scheduling messages
// of RFC 6047): read from the message's calendar part, and answered with an
// iTIP REPLY to the organiser from the invited address of the account that
// received the invitation. Nothing is sent but on the person's answer.
class Invitations {
public:
    Invitations(StoreSource<MailboxStore> store, ProviderSource providers, std::shared_ptr<Clock> clock);

    // None when the message carries no readable invitation; raises when its
    // calendar part cannot be downloaded.
    QCoro::Task<std::optional<ReceivedInvitation>> invitationIn(StoredMessage message);
    // Raises when the message carries no invitation this account can answer,
    // and any failure of sending.
    QCoro::Task<> answer(StoredMessage message, Participation answer, std::optional<QString> comment);

private:
    StoreSource<MailboxStore> store_;
    ProviderSource providers_;
    std::shared_ptr<Clock> clock_;
};

// The answer's subject and text as the big calendar services word them
// ("Accepted: Planning").
QString invitationAnswerSubject(const CalendarInvitation& invitation, Participation answer);

}  // namespace fenro
