#pragma once

#include "store/contracts/mailbox_store.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <vector>

namespace fenro::cli {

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
