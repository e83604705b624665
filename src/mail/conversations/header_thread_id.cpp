/*
 * Takes the first source present: references {a, b} with In-Reply-To b give a, and without
 * references the answer is b.
 */
#include "mail/conversations/header_thread_id.h"

namespace fenro {

std::optional<QString> threadIdFromHeaders(const std::vector<QString>& references,
                                           const std::optional<QString>& inReplyTo,
                                           const std::optional<QString>& messageId)
{
    if (!references.empty())
        return references.front();
    // Only presence counts: an empty string held here still wins over messageId.
    if (inReplyTo)
        return inReplyTo;
    return messageId;
}

}  // namespace fenro
