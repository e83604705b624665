#include "mail/imap/imap_session.h"

#include "core/logging/log.h"
#include "mail/imap/imap_connection.h"
#include "mail/imap/imap_fetch.h"
#include "mail/imap/imap_flags.h"
#include "mail/imap/imap_move.h"
#include "mail/imap/imap_sent_mailbox.h"
#include "mail/imap/imap_special_use.h"
#include "mail/imap/imap_uid_set.h"
#include "mail/provider/mail_protocol_exception.h"
#include "mail/imap/smtp_submission.h"
#include "mail/composing/mime_message_builder.h"
#include "mail/conversations/header_thread_id.h"
#include "store/records/mail_vocabulary.h"
#include "mail/composing/outgoing_message_id.h"
#include "mail/provider/provider_errors.h"
#include "mime/in_reply_to.h"
#include "mime/mime_message_parser.h"
#include "parsers/mail_address.h"

#include <algorithm>


namespace fenro {

namespace {

// UID and size of the newest `count` messages of [first, last], and how many
// more of the range lie below them. The server finds the range's messages
// in its index alone; only the newest have their sizes read.
ImapNewestListing newestBetween(const ImapConnection& connection, qint64 first, qint64 last, qint64 count)
{
    const std::vector<qint64> uids = searchUidsBetween(connection, first, last);
    const auto newestCount = static_cast<std::size_t>(std::clamp<qint64>(count, 0, static_cast<qint64>(uids.size())));
    const std::vector<uint32_t> newest(uids.end() - static_cast<std::ptrdiff_t>(newestCount), uids.end());
    ImapNewestListing listing{.below = static_cast<qint64>(uids.size() - newestCount)};
    if (!newest.empty())
        listing.newest = listMessages(connection, uidSet(newest).get());
    return listing;
}

const QByteArray archiveName = QByteArrayLiteral("Archive");

// The bare addresses of every recipient, for the envelope. An entry that is
// no address cannot be sent to, however often it is tried.
std::vector<QString> allRecipients(const DraftMessage& draft)
{
    std::vector<QString> recipients;
    for (const auto* field : {&draft.to, &draft.cc, &draft.bcc}) {
        for (const QString& written : *field) {
            for (const AddressEntry& entry : parseAddressList(written)) {
                if (!entry.mailbox)
                    throw UnsendableMessageException(entryProblemText(entry));
                recipients.push_back(envelopeAddress(*entry.mailbox));
            }
        }
    }
    return recipients;
}

ImapUidSet uidSetOf(const std::vector<qint64>& uids)
{
    return uidSet(std::vector<uint32_t>(uids.begin(), uids.end()));
}

// The parsed message with the thread id its headers give and the read and
// starred state its flags report. Without a readable Date header it is dated
// when the server took it in, so that it sorts with the mail of that day
// instead of below all of it.
MailMessage parsedFrom(const ImapRawMessage& fetched)
{
    MailMessage message = parseMimeMessage(fetched.raw);
    if (!message.date)
        message.date = fetched.receivedAt;
    message.receivedAt = fetched.receivedAt;
    message.threadId = threadIdFromHeaders(message.rfcReferences, inReplyToOf(fetched.raw), message.rfcMessageId);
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

const ImapConnection& ImapSession::client()
{
    // A connection left unused for a while may have been dropped by the
    // server or a router: a NOOP tells, and a new one replaces it.
    if (connection_ && idleSince_.hasExpired(idleCheckAfterMs)
        && mailimap_noop(connection_->client()) != MAILIMAP_NO_ERROR)
        connection_.reset();
    if (!connection_) {
        selected_.reset();
        connection_ = std::make_unique<ImapConnection>(config_);
    }
    idleSince_.start();
    return *connection_;
}

void ImapSession::close() noexcept
{
    connection_.reset();
    mailboxes_.reset();
    selected_.reset();
}

void ImapSession::refreshMailboxes()
{
    mailboxes_ = listMailboxes(client());
}

std::optional<QByteArray> ImapSession::mailboxOf(const QString& folder)
{
    if (folder == vocabulary::folder::inbox)
        return inboxName;
    if (!mailboxes_)
        refreshMailboxes();
    return mailboxForFolder(*mailboxes_, folder);
}

QByteArray ImapSession::existingMailboxOf(const QString& folder)
{
    const std::optional<QByteArray> mailbox = mailboxOf(folder);
    if (!mailbox)
        throw MailProtocolException(QStringLiteral("The server has no mailbox for %1.").arg(folder));
    return *mailbox;
}

ImapInboxStatus ImapSession::selectFolder(const QString& folder)
{
    return select(existingMailboxOf(folder));
}

ImapInboxStatus ImapSession::select(const QByteArray& mailbox)
{
    const ImapConnection& connection = client();
    selected_.reset();
    const ImapInboxStatus status = selectMailbox(connection, mailbox);
    selected_ = mailbox;
    return status;
}

void ImapSession::enterFolder(const QString& folder)
{
    const QByteArray mailbox = existingMailboxOf(folder);
    // A connection replaced as stale has nothing selected.
    client();
    if (selected_ != mailbox)
        select(mailbox);
}

std::vector<ImapListedMessage> ImapSession::listMessagesFrom(qint64 firstUid)
{
    return fenro::listMessagesFrom(client(), firstUid);
}

std::vector<std::pair<qint64, ImapFlagState>> ImapSession::flagsBetween(qint64 first, qint64 last,
                                                                        std::optional<qint64> changedSince)
{
    if (first > last)
        return {};
    return fetchFlags(client(), first, last, changedSince);
}

std::vector<qint64> ImapSession::uidsBetween(qint64 first, qint64 last)
{
    if (first > last)
        return {};
    return searchUidsBetween(client(), first, last);
}

ImapNewestListing ImapSession::newestBelow(qint64 lowestUid, qint64 count)
{
    if (lowestUid <= 1)
        return {};
    return newestBetween(client(), 1, lowestUid - 1, count);
}

ImapNewestListing ImapSession::newestFrom(qint64 firstUid, qint64 count)
{
    constexpr qint64 highestPossibleUid = 0xffffffffLL;
    return newestBetween(client(), std::max<qint64>(firstUid, 1), highestPossibleUid, count);
}

ImapRawMessage ImapSession::fetchRaw(const ImapMessageRef& message)
{
    enterFolder(message.folder);
    std::map<qint64, ImapRawMessage> fetched = fetchRawMessages(client(), {message.uid});
    if (fetched.empty())
        throw MailProtocolException(QStringLiteral("Message %1 is no longer on the server.").arg(imapRemoteId(message)));
    return std::move(fetched.begin()->second);
}

MailMessage ImapSession::fetchMessage(const ImapMessageRef& message)
{
    return parsedFrom(fetchRaw(message));
}

std::vector<std::pair<qint64, MailMessage>> ImapSession::fetchMessages(const QString& folder,
                                                                       const std::vector<qint64>& uids)
{
    enterFolder(folder);
    std::map<qint64, MailMessage> parsed;
    for (const std::vector<qint64>& round : roundsBySize(listMessages(client(), uidSetOf(uids).get()), fetchBytesPerRound)) {
        for (const auto& [uid, fetched] : fetchRawMessages(client(), round))
            parsed[uid] = parsedFrom(fetched);
    }
    std::vector<std::pair<qint64, MailMessage>> messages;
    for (qint64 uid : uids) {
        if (const auto found = parsed.find(uid); found != parsed.end())
            messages.emplace_back(uid, std::move(found->second));
    }
    return messages;
}

void ImapSession::setSeen(const ImapMessageRef& message, bool seen)
{
    enterFolder(message.folder);
    storeFlag(client(), message.uid, ImapFlag::seen, seen);
}

void ImapSession::setFlagged(const ImapMessageRef& message, bool flagged)
{
    enterFolder(message.folder);
    storeFlag(client(), message.uid, ImapFlag::flagged, flagged);
}

void ImapSession::moveInto(const ImapMessageRef& message, const QByteArray& target)
{
    enterFolder(message.folder);
    moveMessages(client(), {message.uid}, target);
}

void ImapSession::moveToTrash(const ImapMessageRef& message)
{
    const std::optional<QByteArray> trash = mailboxOf(vocabulary::folder::trash);
    if (trash && message.folder != vocabulary::folder::trash) {
        moveInto(message, *trash);
        return;
    }
    enterFolder(message.folder);
    expungeOnly(client(), {message.uid});
}

void ImapSession::moveToJunk(const ImapMessageRef& message)
{
    if (!mailboxes_)
        refreshMailboxes();
    if (const std::optional<QByteArray> junk = findJunk(*mailboxes_))
        moveInto(message, *junk);
    else
        moveToTrash(message);
}

void ImapSession::moveToArchive(const ImapMessageRef& message)
{
    if (message.folder == vocabulary::folder::archive)
        return;
    std::optional<QByteArray> archive = mailboxOf(vocabulary::folder::archive);
    if (!archive) {
        createMailbox(client(), archiveName);
        refreshMailboxes();
        archive = archiveName;
    }
    moveInto(message, *archive);
}

void ImapSession::restoreToInbox(const ImapMessageRef& message, const QString& from, const QString& rfcMessageId)
{
    if (message.folder != vocabulary::folder::inbox) {
        if (mailboxOf(message.folder))
            moveInto(message, inboxName);
        return;
    }
    // Anything but the archive went to the trash (junk included, when the
    // server has no junk mailbox).
    const std::optional<QByteArray> mailbox =
        mailboxOf(from == vocabulary::folder::archive ? vocabulary::folder::archive : vocabulary::folder::trash);
    if (!mailbox)
        return;
    select(*mailbox);
    // Only one copy goes back: the newest, which is the one this client
    // moved there last; other copies belong to someone else.
    const std::vector<qint64> found = searchByMessageId(client(), rfcMessageId);
    if (!found.empty())
        moveMessages(client(), {*std::max_element(found.begin(), found.end())}, inboxName);
}

QByteArray ImapSession::downloadAttachment(const ImapMessageRef& message, const QString& partId)
{
    std::optional<QByteArray> content = mimePartContent(fetchRaw(message).raw, partId);
    if (!content)
        throw TextException(QStringLiteral("Attachment part %1 was not found.").arg(partId));
    return std::move(*content);
}

OutgoingMessage ImapSession::submit(const DraftMessage& draft, const QString& from)
{
    DraftMessage identified = draft;
    if (!identified.rfcMessageId)
        identified.rfcMessageId = newOutgoingMessageId(from);
    OutgoingMessage message{.bytes = buildOutgoingMessage(identified, from), .rfcMessageId = *identified.rfcMessageId};
    submitMessage(config_, from, allRecipients(identified), message.bytes);
    return message;
}

void ImapSession::fileSentCopy(const OutgoingMessage& message)
{
    try {
        const ImapConnection& connection = client();
        selected_.reset();
        keepSentCopy(connection, message.bytes, message.rfcMessageId);
    } catch (const std::exception&) {
        qCWarning(logImap) << "the sent message could not be filed into the sent mailbox";
        close();
    }
}

bool ImapSession::hasSentMessage(const QString& rfcMessageId)
{
    const ImapConnection& connection = client();
    selected_.reset();
    return sentMailboxHolds(connection, rfcMessageId);
}

InboxWait ImapSession::waitForInboxChange(std::chrono::seconds maxWait)
{
    // A change since the last wait looked (or before the first one) is
    // reported at once: the pass that ran in between may have missed it.
    const ImapInboxStatus now = select(inboxName);
    const bool unseen = watchedStatus_ != now;
    watchedStatus_ = now;
    if (unseen)
        return InboxWait::changed;
    const InboxWait waited = waitInIdle(client(), idleGate_, maxWait);
    if (waited == InboxWait::changed)
        watchedStatus_ = select(inboxName);
    return waited;
}

void ImapSession::stopWaiting()
{
    idleGate_.stop();
}

}  // namespace fenro
