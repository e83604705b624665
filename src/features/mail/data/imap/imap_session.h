#pragma once

#include "features/accounts/domain/imap_config.h"
#include "features/mail/domain/draft_message.h"
#include "features/mail/data/imap/imap_fetch.h"
#include "features/mail/data/imap/imap_inbox.h"
#include "features/mail/data/imap/imap_inbox_sync.h"
#include "features/mail/data/imap/imap_special_use.h"
#include "parsers/mail_message.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <vector>

namespace fenro {

class ImapConnection;

// One account's settings plus, once used, one logged-in IMAP connection, kept
// for later calls and replaced when it went stale; it also submits mail over
// SMTP. Every call blocks: use a session on one worker thread at a time. Each operation on a message selects INBOX first, since
// the UIDs handed out are INBOX UIDs. Closing (or destroying) the session
// logs out.
class ImapSession {
public:
    explicit ImapSession(ImapConfig config);
    ~ImapSession();

    ImapSession(const ImapSession&) = delete;
    ImapSession& operator=(const ImapSession&) = delete;

    ImapInboxStatus selectInbox();
    // UID and size of the INBOX messages from `firstUid` on, and below
    // `lowestUid`, as the server lists them.
    std::vector<ImapListedMessage> listMessagesFrom(qint64 firstUid);
    std::vector<ImapListedMessage> listMessagesBelow(qint64 lowestUid);
    // The same for the UID range [first, last].
    std::vector<ImapListedMessage> listMessagesBetween(qint64 first, qint64 last);
    // The flags of the INBOX messages in [first, last]; with `changedSince`
    // only those changed after that mod-sequence (CONDSTORE).
    std::vector<std::pair<qint64, ImapFlagState>> flagsBetween(qint64 first, qint64 last,
                                                               std::optional<qint64> changedSince);
    // The message (remote id left empty) with the thread id its headers
    // give and its read and starred state; its \Seen flag is left alone.
    MailMessage fetchMessage(qint64 uid);
    // Several messages in the order asked, each with its UID; a UID the
    // server no longer holds is left out. Fetched in rounds of at most
    // `fetchBytesPerRound` raw bytes (a larger message goes alone), each
    // parsed and dropped before the next, so only the parsed text and
    // attachment metadata are held.
    std::vector<std::pair<qint64, MailMessage>> fetchMessages(const std::vector<qint64>& uids);
    void setSeen(qint64 uid, bool seen);
    void setFlagged(qint64 uid, bool flagged);
    // Into the \Trash mailbox; without one, flags \Deleted and expunges
    // only this message.
    void moveToTrash(qint64 uid);
    // Into the \Junk or \Spam mailbox; without one, as moveToTrash.
    void moveToJunk(qint64 uid);
    // Into the \Archive mailbox, else the one named "Archive", created when
    // missing.
    void moveToArchive(qint64 uid);
    // Moves the newest message whose Message-ID is exactly this one from the
    // trash back to INBOX.
    void restoreFromTrash(const QString& rfcMessageId);
    // The same from the archive mailbox.
    void restoreFromArchive(const QString& rfcMessageId);
    QByteArray downloadAttachment(qint64 uid, const QString& partId);
    // Submits over SMTP, then files a read copy into the sent mailbox; a
    // draft without a Message-ID gets a new one.
    void sendMessage(const DraftMessage& draft, const QString& from);
    bool hasSentMessage(const QString& rfcMessageId);
    // Logs out when logged in; the session forgets its connection either way.
    void close() noexcept;

private:
    const ImapConnection& client();
    ImapRawMessage fetchRaw(qint64 uid);
    void moveFromInbox(qint64 uid, const QByteArray& target);
    using MailboxFinder = std::optional<QByteArray> (*)(const std::vector<ImapMailbox>&);
    void restoreFrom(MailboxFinder findSource, const QString& rfcMessageId);

    static constexpr qint64 fetchBytesPerRound = 8LL * 1024 * 1024;
    static constexpr qint64 idleCheckAfterMs = 60'000;

    ImapConfig config_;
    std::unique_ptr<ImapConnection> connection_;
    QElapsedTimer idleSince_;
};

}  // namespace fenro
