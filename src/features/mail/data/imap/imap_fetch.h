#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <vector>

namespace fenro {

class ImapConnection;

// The whole messages (BODY.PEEK[]: their \Seen flag stays as it was) with the
// given UIDs of the selected mailbox, by UID. A UID the server no longer holds
// is missing from the answer.
std::map<qint64, QByteArray> fetchRawMessages(const ImapConnection& connection, const std::vector<qint64>& uids);

// The UIDs UID FETCH reports for a range of the selected mailbox.
std::vector<qint64> fetchUids(const ImapConnection& connection, qint64 first, qint64 last);

}  // namespace fenro
