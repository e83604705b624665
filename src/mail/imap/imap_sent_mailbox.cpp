/*
 * Finds the mailbox for sent mail in the server's listing, then selects it and searches it by
 * Message-ID. Filing a copy creates the mailbox when none is found and appends the message only if
 * that search comes back empty, so filing the same message again adds no second copy.
 */
#include "mail/imap/imap_sent_mailbox.h"

#include "mail/imap/imap_connection.h"
#include "mail/imap/imap_inbox.h"
#include "mail/imap/imap_move.h"
#include "mail/imap/imap_special_use.h"

#include <libetpan/libetpan.h>

#include <optional>

namespace fenro {
namespace {

const QByteArray sentName = QByteArrayLiteral("Sent");

bool selectedMailboxHolds(const ImapConnection& connection, const QByteArray& mailbox, const QString& rfcMessageId)
{
    // The search runs on whichever mailbox is selected, so this one has to be selected first.
    selectMailbox(connection, mailbox);
    return !searchByMessageId(connection, rfcMessageId).empty();
}

void appendRead(const ImapConnection& connection, const QByteArray& mailbox, const QByteArray& message)
{
    mailimap_flag_list* flags = mailimap_flag_list_new_empty();
    mailimap_flag_list_add(flags, mailimap_flag_new_seen());
    const int code = mailimap_append(connection.client(), mailbox.constData(), flags, nullptr, message.constData(),
                                     static_cast<size_t>(message.size()));
    // The list is freed before the code is checked, so a failed APPEND releases it too.
    mailimap_flag_list_free(flags);
    connection.check(code, QStringLiteral("APPEND"));
}

}  // namespace

void keepSentCopy(const ImapConnection& connection, const QByteArray& message, const QString& rfcMessageId)
{
    std::optional<QByteArray> sent = findSent(listMailboxes(connection));
    if (!sent) {
        createMailbox(connection, sentName);
        sent = sentName;
    }
    if (!selectedMailboxHolds(connection, *sent, rfcMessageId))
        appendRead(connection, *sent, message);
}

bool sentMailboxHolds(const ImapConnection& connection, const QString& rfcMessageId)
{
    // Unlike filing, asking creates nothing on the server.
    const std::optional<QByteArray> sent = findSent(listMailboxes(connection));
    return sent && selectedMailboxHolds(connection, *sent, rfcMessageId);
}

}  // namespace fenro
