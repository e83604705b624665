/*
 * References win over In-Reply-To, and a message with neither falls back to its own id, if any.
 */
#include "features/mail/domain/header_thread_id.h"

namespace fenro {

std::optional<QString> threadIdFromHeaders(const MailMessage& message)
{
    if (!message.rfcReferences.empty())
        return message.rfcReferences.front();
    if (message.rfcInReplyTo)
        return message.rfcInReplyTo;
    return message.rfcMessageId;
}

}  // namespace fenro
