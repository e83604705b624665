#pragma once

#include "mail/provider/draft_message.h"
#include "mail/provider/provider_errors.h"
#include "parsers/mail_message.h"
#include "store/records/sync_cursor_data.h"
#include "store/records/sync_result.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace fenro {

// How a wait for a change to INBOX ended.
enum class InboxWait {
    // The server reported new mail, an expunge or a flag change.
    changed,
    // Nothing happened before the wait's time ran out, or it was stopped.
    quiet,
    // The provider or its server cannot push: synchronisation stays on the
    // periodic pass alone.
    unsupported,
};

// The uniform asynchronous contract over one remote mail account. Messages are
// addressed by their remote id (Gmail id, Graph id, or an IMAP UID, named with
// its folder outside INBOX).
// A provider may mirror other server folders into the local ones (the
// messages it hands out then carry the folder in their server state).
//
// Every operation completes with its value or fails with GmailApiException,
// GraphApiException, GoogleAuthException, or the unchanged error of the
// transport underneath. A failure changes nothing locally; retrying is the
// caller's business.
// Called by a provider's `submit` once the server took the message.
using SendAccepted = std::function<QCoro::Task<>()>;

class MailProvider {
public:
    static constexpr std::size_t concurrentFetches = 6;

    virtual ~MailProvider() = default;

    // One synchronisation step of INBOX from `cursor` (an empty cursor starts
    // from scratch).
    virtual QCoro::Task<SyncResult> synchronize(SyncCursorData cursor) = 0;
    // The full message with bodies and attachment metadata; leaves the
    // server's read state alone.
    virtual QCoro::Task<MailMessage> fetchMessage(QString remoteId) = 0;
    // Several messages in the order asked, leaving out any message the server
    // no longer holds (a draft saved and deleted between listing and
    // fetching). This default fetches them one by one with up to
    // `concurrentFetches` requests in flight; a provider may fetch them
    // together.
    virtual QCoro::Task<std::vector<MailMessage>> fetchMessages(std::vector<QString> remoteIds);
    // Sends from the account's own address, with the draft's Message-ID
    // when it has one; the sent copy is kept where `hasSentMessage` looks.
    virtual QCoro::Task<> send(DraftMessage draft) = 0;
    // Sends as `send` does, and awaits `accepted` the moment the server took
    // the message, before anything that follows it (filing the sent copy):
    // the caller marks the message as sent there, durably, so that a stop
    // after that moment never sends it twice. A failure raised after
    // `accepted` leaves the message sent all the same. This default awaits
    // `accepted` once `send` returns, for servers that file the copy
    // themselves as they accept it.
    virtual QCoro::Task<> submit(DraftMessage draft, SendAccepted accepted);
    // Whether the account's sent mail holds a message with this Message-ID
    // (angle brackets included). Fails, rather than answering false, when
    // the server cannot be asked.
    virtual QCoro::Task<bool> hasSentMessage(QString rfcMessageId) = 0;
    virtual QCoro::Task<> markRead(QString remoteId, bool read) = 0;
    virtual QCoro::Task<> setStarred(QString remoteId, bool starred) = 0;
    // `mailbox` is "TRASH", "ARCHIVE" or the provider's own mailbox id.
    virtual QCoro::Task<> move(QString remoteId, QString mailbox) = 0;
    // Moves to the provider's trash; never destroys where a trash exists.
    virtual QCoro::Task<> deleteMessage(QString remoteId) = 0;
    virtual QCoro::Task<> markSpam(QString remoteId) = 0;
    // Brings the message back into INBOX from `from` ("TRASH", "ARCHIVE", ...).
    virtual QCoro::Task<> restoreToInbox(QString remoteId, QString from, std::optional<QString> rfcMessageId) = 0;
    // The decoded content of one attachment.
    virtual QCoro::Task<QByteArray> downloadAttachment(QString remoteId, QString attachmentId) = 0;

    // Waits, on a connection of its own, until the server reports a change to
    // INBOX or a while has passed; call again to go on waiting. Fails with
    // the transport's error when the connection drops. This default answers
    // `unsupported` at once.
    virtual QCoro::Task<InboxWait> waitForInboxChange();
    // Ends a wait in progress early (it answers `quiet`), and every later
    // one at once: called when the provider is discarded.
    virtual void stopWaiting() {}

private:
    // The message, or none when the server no longer holds it.
    QCoro::Task<std::optional<MailMessage>> fetchIfPresent(QString remoteId);
};

}  // namespace fenro
