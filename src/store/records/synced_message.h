#pragma once

#include "store/records/stored_message.h"

#include <vector>

namespace fenro {

// One message as a synchronisation pass stores it: the screened header, the
// fetched body, the attachment metadata and the state the server reports.
struct SyncedMessage {
    StoredMessage message{};
    ServerMessageState serverState{};
    StoredBody body{};
    std::vector<MailAttachment> attachments{};

    bool operator==(const SyncedMessage&) const = default;
};

}  // namespace fenro
