/*
 * Keeps the services and the shown message for derived parts, and calls their startOver when
 * either is replaced.
 */
#include "ui/reader/shown_message_view_model.h"

namespace fenro {

void ShownMessageViewModel::useServices(InboxServices services)
{
    services_ = std::move(services);
    startOver();
}

QVariant ShownMessageViewModel::message() const
{
    return messageVariant(message_);
}

void ShownMessageViewModel::setMessage(const QVariant& message)
{
    std::optional<StoredMessage> next = messageFromVariant(message);
    if (next == message_)
        return;
    // Taken before message_ is overwritten. Clearing the message, or setting the first one, counts
    // as a change too.
    const bool sameMessage = next && message_ && next->key() == message_->key();
    message_ = std::move(next);
    emit messageChanged();
    if (!sameMessage)
        startOver();
}

}  // namespace fenro
