#pragma once

#include "features/mail/domain/mailbox_store.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <vector>

namespace fenro::cli {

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

// A message as `show` prints it: the listed fields plus the body and the
// attachment metadata.
struct ShownMessage {
    StoredMessage message{};
    StoredBody body{};
    std::vector<MailAttachment> attachments{};
};

nlohmann::ordered_json shownMessageJson(const ShownMessage& shown);
// Headers, a blank line, the plain text (or the HTML's text when there is
// none), then one line per attachment; control characters other than tab
// and line feed become U+FFFD (see terminalText).
QString shownMessageText(const ShownMessage& shown);

}  // namespace fenro::cli
