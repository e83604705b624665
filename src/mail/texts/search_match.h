#pragma once

#include "store/search/search_query.h"
#include "store/records/stored_message.h"

#include <vector>

namespace fenro {

// One message with everything a search looks at.
struct SearchedMessage {
    const StoredMessage& message;
    const QString& folder;
    const StoredBody* body = nullptr;
    const std::vector<MailAttachment>* attachments = nullptr;
};

// Whether the message lies in the query's scope and matches every clause;
// texts are compared folded.
bool matchesSearch(const MessageQuery& query, const SearchedMessage& searched);

}  // namespace fenro
