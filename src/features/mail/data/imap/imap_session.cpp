/*
 * Carries out one account's mail operations over IMAP and sends its mail over SMTP. IMAP work
 * takes its connection from client(), which opens, tests or replaces it as needed. Operations on a
 * UID then select INBOX, as an earlier call may have left another mailbox selected. The listing
 * and flag calls select nothing themselves, so selectInbox has to come before them. Moves first
 * look up the target among the server's mailboxes and fall back when there is none.
 */
#include "features/mail/data/imap/imap_session.h"

#include "core/logging/log.h"
#include "features/mail/data/imap/imap_connection.h"
#include "features/mail/data/imap/imap_fetch.h"
#include "features/mail/data/imap/imap_flags.h"
#include "features/mail/data/imap/imap_move.h"
#include "features/mail/data/imap/imap_sent_mailbox.h"
#include "features/mail/data/imap/imap_special_use.h"
#include "features/mail/data/imap/imap_uid_set.h"
#include "features/mail/data/imap/mail_protocol_exception.h"
#include "features/mail/data/imap/smtp_submission.h"
#include "features/mail/data/mime/mime_message_builder.h"
#include "features/mail/domain/header_thread_id.h"
#include "features/mail/domain/outgoing_message_id.h"
#include "parsers/mime/in_reply_to.h"
#include "parsers/mime/mime_message_parser.h"

#include <algorithm>


namespace fenro {

namespace {

const QByteArray archiveName = QByteArrayLiteral("Archive");

// These are the addresses handed to SMTP, so the bcc recipients must be among them to receive the
// message. An address listed twice stays twice.
std::vector<QString> allRecipients(const DraftMessage& draft)
{
    std::vector<QString> recipients = draft.to;
    recipients.insert(recipients.end(), draft.cc.begin(), draft.cc.end());
    recipients.insert(recipients.end(), draft.bcc.begin(), draft.bcc.end());
    return recipients;
}

ImapUidSet uidSetOf(const std::vector<qint64>& uids)
{
    return uidSet(std::vector<uint32_t>(uids.begin(), uids.end()));
}

// The parsed message with the thread id its headers give and the read and
// starred state its flags report.
MailMessage parsedFrom(const ImapRawMessage& fetched)
{
    MailMessage message = parseMimeMessage(fetched.raw);
    message.threadId = threadIdFromHeaders(message.rfcReferences, inReplyToOf(fetched.raw), message.rfcMessageId);
    // Read and starred state are not part of the message text, so they are copied from the flags
    // fetched with it.
    message.serverState.isRead = fetched.flags.seen;
    message.serverState.isStarred = fetched.flags.flagged;
    return message;
}

// The listed UIDs in rounds of at most `bytesPerRound` bytes, a larger
// message alone.
std::vector<std::vector<qint64>> roundsBySize(const std::vector<ImapListedMessage>& listed, qint64 bytesPerRound)
{
    std::vector<std::vector<qint64>> rounds;
    qint64 bytes = 0;
    for (const ImapListedMessage& message : listed) {
        // With a limit of 8, sizes 5, 2, 4, 10 and 1 give the rounds 5+2, 4, 10 and 1. Testing for
        // bytes above 0 lets an oversized message join a round that has no bytes yet instead of
        // opening another.
        if (rounds.empty() || (bytes > 0 && bytes + message.size > bytesPerRound)) {
            rounds.emplace_back();
            bytes = 0;
        }
        rounds.back().push_back(message.uid);
        bytes += message.size;
    }
    return rounds;
}

}  // namespace

ImapSession::ImapSession(ImapConfig config) : config_(std::move(config)) {}

ImapSession::~ImapSession()
{
    close();
}

// The returned reference is good until the connection is replaced or closed, so callers ask again
// for each command instead of keeping it.
const ImapConnection& ImapSession::client()
{
    // A connection left unused for a while may have been dropped by the
    // server or a router: a NOOP tells, and a new one replaces it.
    if (connection_ && idleSince_.hasExpired(idleCheckAfterMs)
        && mailimap_noop(connection_->client()) != MAILIMAP_NO_ERROR)
        connection_.reset();
    // If connecting throws, connection_ stays empty and the next call tries again.
    if (!connection_)
        connection_ = std::make_unique<ImapConnection>(config_);
    // Restarted at each use, so commands that follow one another closely cost no extra NOOP.
    idleSince_.start();
    return *connection_;
}

// The session stays usable: the next call that needs the server connects anew.
void ImapSession::close() noexcept
{
    connection_.reset();
}

ImapInboxStatus ImapSession::selectInbox()
{
    return selectMailbox(client(), inboxName);
}

std::vector<ImapListedMessage> ImapSession::listMessagesFrom(qint64 firstUid)
{
    // The namespace is spelled out because the member of the same name would hide the free
    // function. No upper bound is given, so the range is open-ended.
    return fenro::listMessagesBetween(client(), firstUid, std::nullopt);
}

std::vector<std::pair<qint64, ImapFlagState>> ImapSession::flagsBetween(qint64 first, qint64 last,
                                                                        std::optional<qint64> changedSince)
{
    // IMAP treats a reversed range such as 10:5 as 5:10, so an empty range must be answered here
    // and not sent.
    if (first > last)
        return {};
    return fetchFlags(client(), first, last, changedSince);
}

std::vector<ImapListedMessage> ImapSession::listMessagesBetween(qint64 first, qint64 last)
{
    if (first > last)
        return {};
    return fenro::listMessagesBetween(client(), first, last);
}

std::vector<ImapListedMessage> ImapSession::listMessagesBelow(qint64 lowestUid)
{
    // Nothing lies below UID 1. For 51 the range asked for is 1 to 50.
    if (lowestUid <= 1)
        return {};
    return fenro::listMessagesBetween(client(), 1, lowestUid - 1);
}

ImapRawMessage ImapSession::fetchRaw(qint64 uid)
{
    selectInbox();
    std::map<qint64, ImapRawMessage> fetched = fetchRawMessages(client(), {uid});
    if (fetched.empty())
        throw MailProtocolException(QStringLiteral("Message %1 is no longer in INBOX.").arg(uid));
    // Moved out of the map to spare a copy of the whole raw message.
    return std::move(fetched.begin()->second);
}

MailMessage ImapSession::fetchMessage(qint64 uid)
{
    return parsedFrom(fetchRaw(uid));
}

std::vector<std::pair<qint64, MailMessage>> ImapSession::fetchMessages(const std::vector<qint64>& uids)
{
    selectInbox();
    std::map<qint64, MailMessage> parsed;
    // The sizes are listed first, since the rounds are cut by them before any message text is
    // fetched.
    for (const std::vector<qint64>& round : roundsBySize(listMessages(client(), uidSetOf(uids).get()), fetchBytesPerRound)) {
        for (const auto& [uid, fetched] : fetchRawMessages(client(), round))
            parsed[uid] = parsedFrom(fetched);
    }
    std::vector<std::pair<qint64, MailMessage>> messages;
    // Walks the requested UIDs, not the map, which is sorted by UID, so that the caller's order is
    // restored.
    for (qint64 uid : uids) {
        if (const auto found = parsed.find(uid); found != parsed.end())
            messages.emplace_back(uid, std::move(found->second));
    }
    return messages;
}

void ImapSession::setSeen(qint64 uid, bool seen)
{
    selectInbox();
    storeFlag(client(), uid, ImapFlag::seen, seen);
}

void ImapSession::setFlagged(qint64 uid, bool flagged)
{
    selectInbox();
    storeFlag(client(), uid, ImapFlag::flagged, flagged);
}

void ImapSession::moveFromInbox(qint64 uid, const QByteArray& target)
{
    selectInbox();
    moveMessages(client(), {uid}, target);
}

void ImapSession::moveToTrash(qint64 uid)
{
    if (const std::optional<QByteArray> trash = findTrash(listMailboxes(client()))) {
        moveFromInbox(uid, *trash);
        return;
    }
    // Without a trash mailbox the message is removed for good, and restoreFromTrash has nothing to
    // bring back.
    selectInbox();
    expungeOnly(client(), {uid});
}

void ImapSession::moveToJunk(qint64 uid)
{
    if (const std::optional<QByteArray> junk = findJunk(listMailboxes(client())))
        moveFromInbox(uid, *junk);
    else
        moveToTrash(uid);
}

void ImapSession::moveToArchive(qint64 uid)
{
    std::optional<QByteArray> archive = findArchive(listMailboxes(client()));
    if (!archive) {
        createMailbox(client(), archiveName);
        // The new mailbox is used by its name directly, without listing the mailboxes again.
        archive = archiveName;
    }
    moveFromInbox(uid, *archive);
}

void ImapSession::restoreFrom(MailboxFinder findSource, const QString& rfcMessageId)
{
    const std::vector<ImapMailbox> mailboxes = listMailboxes(client());
    const std::optional<QByteArray> mailbox = findSource(mailboxes);
    const std::optional<QByteArray> inbox = findInbox(mailboxes);
    // A missing mailbox ends the restore silently, as does a search without a match below; the
    // caller is not told that nothing moved.
    if (!mailbox || !inbox)
        return;
    selectMailbox(client(), *mailbox);
    // Only one copy goes back: the newest, which is the one this client
    // moved there last; other copies belong to someone else.
    const std::vector<qint64> found = searchByMessageId(client(), rfcMessageId);
    // A mailbox hands out ascending UIDs, so the highest is the latest arrival: of 12, 57 and 31,
    // message 57 is moved. The source mailbox remains selected afterwards.
    if (!found.empty())
        moveMessages(client(), {*std::max_element(found.begin(), found.end())}, *inbox);
}

void ImapSession::restoreFromTrash(const QString& rfcMessageId)
{
    restoreFrom(findTrash, rfcMessageId);
}

void ImapSession::restoreFromArchive(const QString& rfcMessageId)
{
    restoreFrom(findArchive, rfcMessageId);
}

QByteArray ImapSession::downloadAttachment(qint64 uid, const QString& partId)
{
    // Fetches and parses the whole message to get one part, so each call costs a full download. A
    // message gone from INBOX raises before the part is looked for.
    std::optional<QByteArray> content = mimePartContent(fetchRaw(uid).raw, partId);
    if (!content)
        throw TextException(QStringLiteral("Attachment part %1 was not found.").arg(partId));
    return std::move(*content);
}

void ImapSession::sendMessage(const DraftMessage& draft, const QString& from)
{
    DraftMessage identified = draft;
    // The id is fixed before the message is built, so the submitted text and the copy filed below
    // share it and hasSentMessage can look for it.
    if (!identified.rfcMessageId)
        identified.rfcMessageId = newOutgoingMessageId(from);
    const QByteArray message = buildOutgoingMessage(identified, from);
    // A failed submission throws from here, and no copy is filed.
    submitMessage(config_, from, allRecipients(identified), message);
    // The message is out: failing to file its copy must not make it look
    // unsent, or it would be sent again.
    try {
        keepSentCopy(client(), message, *identified.rfcMessageId);
    } catch (const std::exception&) {
        qCWarning(logImap) << "the sent message could not be filed into the sent mailbox";
        // The failure may have left the connection unusable, so it is dropped and the next call
        // starts with a new one.
        close();
    }
}

bool ImapSession::hasSentMessage(const QString& rfcMessageId)
{
    // A negative answer does not prove that the message was never sent, since sendMessage carries
    // on when filing the copy fails.
    return sentMailboxHolds(client(), rfcMessageId);
}

}  // namespace fenro
