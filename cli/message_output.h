#pragma once

#include "store/contracts/mailbox_store.h"

#include <QString>
#include <QTextStream>
#include <nlohmann/json.hpp>

#include <vector>

namespace fenro::cli {

// `value` as JSON text, indented by `indent` (on one line when negative),
// with every control character escaped: those of C0 and C1, DEL, and the line
// and paragraph separators, which JSON itself lets through raw.
QString jsonText(const nlohmann::ordered_json& value, int indent);

// `value` indented, on lines of its own, as the commands print with --json.
void printJson(QTextStream& out, const nlohmann::ordered_json& value);

// One listed message: key, account, remote id, thread, sender, subject,
// preview, date (ISO 8601 with offset, or null), read, starred, screening.
nlohmann::ordered_json messageJson(const StoredMessage& message);

// One line per message: key, date, sender, subject and the flags, separated
// by tabs. Tabs and line breaks inside the values become spaces, other
// control characters U+FFFD (see terminalText).
QString messageLines(const std::vector<StoredMessage>& messages);

// Found messages as listed messages with their folder: JSON objects with a
// "folder" field, or lines with the folder as the second column.
nlohmann::ordered_json foundMessagesJson(const std::vector<FoundMessage>& found);
QString foundMessageLines(const std::vector<FoundMessage>& found);

// The fields as both listings and `show` print them: an optional text as
// JSON (null when absent), the sender as "Name <address>", a date in ISO 8601
// with its offset (empty when unknown), and a value on one line (tabs and
// line breaks become spaces).
nlohmann::ordered_json optionalText(const std::optional<QString>& value);
QString sender(const StoredMessage& message);
QString isoDate(const std::optional<QDateTime>& date);
QString oneLine(const QString& value);

}  // namespace fenro::cli
