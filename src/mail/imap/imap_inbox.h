#pragma once

#include <QByteArray>
#include <QtGlobal>


namespace fenro {

class ImapConnection;

// What SELECT reported about a mailbox.
struct ImapInboxStatus {
    // 0 when the server reported none.
    qint64 uidValidity = 0;
    // 1 when the server reported none.
    qint64 uidNext = 1;
    // The number of messages (EXISTS).
    qint64 messages = 0;
    // HIGHESTMODSEQ; 0 when the server lacks CONDSTORE.
    qint64 highestModSeq = 0;

    bool operator==(const ImapInboxStatus&) const = default;
};

inline const QByteArray inboxName = QByteArrayLiteral("INBOX");

// SELECT, with CONDSTORE where the server offers it.
ImapInboxStatus selectMailbox(const ImapConnection& connection, const QByteArray& mailbox);

}  // namespace fenro
