/*
 * Maps between the local folders that mirror server mailboxes, those mailboxes, and the remote ids
 * of their messages. imapRemoteId writes an id and imapMessageRef reads it back, so the two must
 * change together.
 */
#include "mail/imap/imap_mirrored_folders.h"

#include "mail/imap/imap_inbox.h"
#include "store/records/mail_vocabulary.h"
#include "mail/provider/provider_errors.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace fenro {

const std::vector<QString>& mirroredFolders()
{
    // One list for the whole run: imapMessageRef takes begin() and end() from separate calls,
    // which must refer to the same vector.
    static const std::vector<QString> folders{vocabulary::folder::inbox, vocabulary::folder::sent,
                                              vocabulary::folder::archive, vocabulary::folder::trash};
    return folders;
}

std::optional<QByteArray> mailboxForFolder(const std::vector<ImapMailbox>& mailboxes, const QString& folder)
{
    // INBOX is a name IMAP itself fixes, so the mailbox list is not consulted.
    if (folder == vocabulary::folder::inbox)
        return inboxName;
    if (folder == vocabulary::folder::sent)
        return findSent(mailboxes);
    if (folder == vocabulary::folder::archive)
        return findArchive(mailboxes);
    if (folder == vocabulary::folder::trash)
        return findTrash(mailboxes);
    return std::nullopt;
}

QString imapRemoteId(const ImapMessageRef& message)
{
    if (message.folder == vocabulary::folder::inbox)
        return QString::number(message.uid);
    return message.folder + QLatin1Char(':') + QString::number(message.uid);
}

ImapMessageRef imapMessageRef(const QString& remoteId)
{
    // Ten digits are enough for the largest UID, 4294967295, and cannot overflow toLongLong;
    // larger ten-digit numbers are refused by the range test below.
    static const QRegularExpression shape(QStringLiteral("^(?:([A-Z]{1,16}):)?([0-9]{1,10})$"));
    const QRegularExpressionMatch match = shape.match(remoteId);
    const bool named = match.hasCaptured(1);
    const QString folder = named ? match.captured(1) : vocabulary::folder::inbox;
    // INBOX messages have one spelling only: their bare UID.
    const bool known =
        !named
        || (folder != vocabulary::folder::inbox
            && std::find(mirroredFolders().begin(), mirroredFolders().end(), folder) != mirroredFolders().end());
    // Text of another shape counts as unnamed and so passes `known`; the UID 0 it gets here is
    // what makes it throw. "SENT:12" gives UID 12 in SENT, while "INBOX:12" is refused.
    const qint64 uid = match.hasMatch() ? match.captured(2).toLongLong() : 0;
    if (!known || uid < 1 || uid > std::numeric_limits<uint32_t>::max())
        throw TextException(QStringLiteral("\"%1\" is not an IMAP message id.").arg(remoteId));
    return ImapMessageRef{.folder = folder, .uid = uid};
}

}  // namespace fenro
