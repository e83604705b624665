#pragma once

#include "store/accounts/imap_config.h"
#include "mail/provider/draft_message.h"
#include "mail/imap/imap_fetch.h"
#include "mail/imap/imap_idle.h"
#include "mail/imap/imap_inbox.h"
#include "mail/imap/imap_inbox_sync.h"
#include "mail/imap/imap_mirrored_folders.h"
#include "mail/imap/imap_special_use.h"
#include "parsers/mail_message.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace fenro {

class ImapConnection;

// A message as it was submitted: its bytes and its Message-ID.
struct OutgoingMessage {
    QByteArray bytes{};
    QString rfcMessageId{};
};

// One account's settings plus, once used, one logged-in IMAP connection, kept
// for later calls and replaced when it went stale; it also submits mail over
// SMTP. Every call blocks: use a session on one worker thread at a time.
// Messages are addressed by the mirrored folder of their mailbox and their
// UID there; each operation selects that mailbox first, unless it is the one
// selected already. Closing (or destroying) the session logs out.
class ImapSession {
public:
    explicit ImapSession(ImapConfig config);
    ~ImapSession();

    ImapSession(const ImapSession&) = delete;
    ImapSession& operator=(const ImapSession&) = delete;

    // Lists the server's mailboxes again; they are otherwise listed once per
    // connection.
    void refreshMailboxes();
    // The server mailbox the mirrored folder copies, or none.
    std::optional<QByteArray> mailboxOf(const QString& folder);
    // Selects the folder's mailbox, even when it is selected already, so that
    // the status is the server's current one; throws when the server has none.
    ImapInboxStatus selectFolder(const QString& folder);
    // UID and size of the selected mailbox's messages from `firstUid` on, as
    // the server lists them.
    std::vector<ImapListedMessage> listMessagesFrom(qint64 firstUid);
    // UID and size of the newest `count` messages below `lowestUid`, and how
    // many more lie below them. The server finds those in its index alone;
    // only the newest have their sizes read, so a backfill step costs the
    // server the same however much mail is left.
    ImapNewestListing newestBelow(qint64 lowestUid, qint64 count);
    // The same for the messages from `firstUid` on.
    ImapNewestListing newestFrom(qint64 firstUid, qint64 count);
    // The UIDs of the selected mailbox's messages in [first, last],
    // ascending; the server finds them in its index alone.
    std::vector<qint64> uidsBetween(qint64 first, qint64 last);
    // The flags of the selected mailbox's messages in [first, last]; with
    // `changedSince` only those changed after that mod-sequence (CONDSTORE).
    std::vector<std::pair<qint64, ImapFlagState>> flagsBetween(qint64 first, qint64 last,
                                                               std::optional<qint64> changedSince);
    // The message (remote id left empty) with the thread id its headers
    // give and its read and starred state; its \Seen flag is left alone.
    MailMessage fetchMessage(const ImapMessageRef& message);
    // Several messages of one folder in the order asked, each with its UID; a
    // UID the server no longer holds is left out. Fetched in rounds of at
    // most `fetchBytesPerRound` raw bytes (a larger message goes alone), each
    // parsed and dropped before the next, so only the parsed text and
    // attachment metadata are held.
    std::vector<std::pair<qint64, MailMessage>> fetchMessages(const QString& folder, const std::vector<qint64>& uids);
    void setSeen(const ImapMessageRef& message, bool seen);
    void setFlagged(const ImapMessageRef& message, bool flagged);
    // Into the \Trash mailbox; without one, or from the trash itself, flags
    // \Deleted and expunges only this message.
    void moveToTrash(const ImapMessageRef& message);
    // Into the \Junk or \Spam mailbox; without one, as moveToTrash.
    void moveToJunk(const ImapMessageRef& message);
    // Into the \Archive mailbox, else the one named "Archive", created when
    // missing.
    void moveToArchive(const ImapMessageRef& message);
    // Back into INBOX: a message named in a mirrored mailbox directly; one
    // named by its old INBOX UID is found as the newest message whose
    // Message-ID is exactly `rfcMessageId` in the archive (from "ARCHIVE")
    // or the trash (from anything else).
    void restoreToInbox(const ImapMessageRef& message, const QString& from, const QString& rfcMessageId);
    QByteArray downloadAttachment(const ImapMessageRef& message, const QString& partId);
    // Submits over SMTP and answers the message as it went out; a draft
    // without a Message-ID gets a new one.
    OutgoingMessage submit(const DraftMessage& draft, const QString& from);
    // Files a read copy of a submitted message into the sent mailbox. The
    // message is out: a failure here is logged, never raised, so that it
    // cannot make the message look unsent.
    void fileSentCopy(const OutgoingMessage& message);
    bool hasSentMessage(const QString& rfcMessageId);
    // Selects INBOX and waits there in IDLE (see waitInIdle); answers
    // `changed` at once when INBOX is not as the previous wait left it, and
    // on the first wait, as mail may have come before anyone waited.
    InboxWait waitForInboxChange(std::chrono::seconds maxWait);
    // From any thread: ends the wait in progress, and every later one at once.
    void stopWaiting();
    // Logs out when logged in; the session forgets its connection either way.
    void close() noexcept;

private:
    const ImapConnection& client();
    QByteArray existingMailboxOf(const QString& folder);
    ImapInboxStatus select(const QByteArray& mailbox);
    // Selects the folder's mailbox unless it is selected on this connection:
    // a SELECT costs a large mailbox's server more than most commands.
    void enterFolder(const QString& folder);
    ImapRawMessage fetchRaw(const ImapMessageRef& message);
    void moveInto(const ImapMessageRef& message, const QByteArray& target);

    static constexpr qint64 fetchBytesPerRound = 8LL * 1024 * 1024;
    static constexpr qint64 idleCheckAfterMs = 60'000;

    ImapConfig config_;
    std::unique_ptr<ImapConnection> connection_;
    QElapsedTimer idleSince_;
    // The server's mailboxes as listed on the current connection.
    std::optional<std::vector<ImapMailbox>> mailboxes_;
    // The mailbox selected on the current connection, if known.
    std::optional<QByteArray> selected_;
    ImapIdleGate idleGate_;
    // INBOX as the last wait saw it; kept across reconnections.
    std::optional<ImapInboxStatus> watchedStatus_;
};

}  // namespace fenro
