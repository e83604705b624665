#pragma once

#include "store/records/stored_message.h"

#include <QDateTime>

#include <cstdint>
#include <optional>

namespace fenro {

class SqliteStatement;

namespace messageRow {

// The columns a message listing selects from `messages m`, in the order
// `read` expects them; the row id comes first.
inline constexpr const char* columns =
    "m.rowid, m.account_id, m.remote_id, m.thread_id, m.from_address, m.from_display, m.subject, m.preview, "
    "m.sent_at, m.is_read, m.is_flagged, m.rfc_message_id, m.screening_state, m.to_addresses, m.cc_addresses";

// How many columns `columns` names.
inline constexpr int columnCount = 15;

// One listed message: the record and its row id.
struct Row {
    std::int64_t rowid = 0;
    StoredMessage message{};
};

Row read(const SqliteStatement& statement);
std::vector<StoredMessage> readAll(SqliteStatement& statement);

// Date-times are stored as whole seconds since the epoch and read back as
// local date-times.
std::optional<std::int64_t> toSeconds(const std::optional<QDateTime>& dateTime);
QDateTime fromSeconds(std::int64_t seconds);

// Addresses are kept one per line; none is kept as NULL.
std::optional<QString> addressLines(const std::vector<QString>& addresses);
std::vector<QString> addressesOf(const std::optional<QString>& lines);

}  // namespace messageRow
}  // namespace fenro
