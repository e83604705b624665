#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace fenro {

class ImapConnection;

// What SELECT reported about a mailbox.
struct ImapInboxStatus {
    // 0 when the server reported none.
    qint64 uidValidity = 0;
    // 1 when the server reported none.
    qint64 uidNext = 1;

    bool operator==(const ImapInboxStatus&) const = default;
};

inline const QByteArray inboxName = QByteArrayLiteral("INBOX");

ImapInboxStatus selectMailbox(const ImapConnection& connection, const QByteArray& mailbox);

// The UIDs in [from, to) of the selected mailbox, ascending; no command when
// the range is empty.
std::vector<qint64> uidsInRange(const ImapConnection& connection, qint64 from, qint64 to);

}  // namespace fenro
