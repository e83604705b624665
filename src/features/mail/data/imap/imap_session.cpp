#include "features/mail/data/imap/imap_session.h"

#include "features/mail/data/imap/imap_connection.h"
#include "features/mail/data/imap/imap_fetch.h"
#include "features/mail/data/imap/imap_flags.h"
#include "features/mail/data/imap/imap_move.h"
#include "features/mail/data/imap/imap_special_use.h"
#include "features/mail/data/imap/mail_protocol_exception.h"
#include "features/mail/data/imap/smtp_submission.h"
#include "features/mail/data/mime/mime_message_builder.h"
#include "parsers/mime/mime_message_parser.h"


namespace fenro {

namespace {

const QByteArray archiveName = QByteArrayLiteral("Archive");

std::vector<QString> allRecipients(const DraftMessage& draft)
{
    std::vector<QString> recipients = draft.to;
    recipients.insert(recipients.end(), draft.cc.begin(), draft.cc.end());
    recipients.insert(recipients.end(), draft.bcc.begin(), draft.bcc.end());
    return recipients;
}

}  // namespace

ImapSession::ImapSession(ImapConfig config) : config_(std::move(config)) {}

ImapSession::~ImapSession()
{
    close();
}

const ImapConnection& ImapSession::client()
{
    if (!connection_)
        connection_ = std::make_unique<ImapConnection>(config_);
    return *connection_;
}

void ImapSession::close() noexcept
{
    connection_.reset();
}

ImapInboxStatus ImapSession::selectInbox()
{
    return selectMailbox(client(), inboxName);
}

std::vector<qint64> ImapSession::uidsInRange(qint64 from, qint64 to)
{
    return fenro::uidsInRange(client(), from, to);
}

QByteArray ImapSession::fetchRaw(qint64 uid)
{
    selectInbox();
    std::map<qint64, QByteArray> fetched = fetchRawMessages(client(), {uid});
    if (fetched.empty())
        throw MailProtocolException(QStringLiteral("Message %1 is no longer in INBOX.").arg(uid));
    return std::move(fetched.begin()->second);
}

MailMessage ImapSession::fetchMessage(qint64 uid)
{
    return parseMimeMessage(fetchRaw(uid));
}

std::vector<std::pair<qint64, MailMessage>> ImapSession::fetchMessages(const std::vector<qint64>& uids)
{
    selectInbox();
    const std::map<qint64, QByteArray> fetched = fetchRawMessages(client(), uids);
    std::vector<std::pair<qint64, MailMessage>> messages;
    for (qint64 uid : uids) {
        if (const auto found = fetched.find(uid); found != fetched.end())
            messages.emplace_back(uid, parseMimeMessage(found->second));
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
    selectInbox();
    storeFlag(client(), uid, ImapFlag::deleted, true);
    expungeDeleted(client());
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
        archive = archiveName;
    }
    moveFromInbox(uid, *archive);
}

void ImapSession::restoreFrom(MailboxFinder findSource, const QString& rfcMessageId)
{
    const std::vector<ImapMailbox> mailboxes = listMailboxes(client());
    const std::optional<QByteArray> mailbox = findSource(mailboxes);
    const std::optional<QByteArray> inbox = findInbox(mailboxes);
    if (!mailbox || !inbox)
        return;
    selectMailbox(client(), *mailbox);
    const std::vector<qint64> found = searchByMessageId(client(), rfcMessageId);
    if (!found.empty())
        moveMessages(client(), found, *inbox);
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
    std::optional<QByteArray> content = mimePartContent(fetchRaw(uid), partId);
    if (!content)
        throw TextException(QStringLiteral("Attachment part %1 was not found.").arg(partId));
    return std::move(*content);
}

void ImapSession::sendMessage(const DraftMessage& draft, const QString& from)
{
    submitMessage(config_, from, allRecipients(draft), buildOutgoingMessage(draft, from));
}

}  // namespace fenro
