#pragma once

#include "store/records/stored_message.h"

#include <vector>

namespace fenro {

// One message as a synchronisation pass stores it: the screened header, the
// fetched body, the attachment metadata, the state the server reports and
// the list the message came through.
struct SyncedMessage {
    StoredMessage message{};
    ServerMessageState serverState{};
    StoredBody body{};
    std::vector<MailAttachment> attachments{};
    std::optional<MailingListHeaders> mailingList{};

    bool operator==(const SyncedMessage&) const = default;
};

}  // namespace fenro
