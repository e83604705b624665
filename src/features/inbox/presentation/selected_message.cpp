/*
 * Holds the reader pane's current message and the search text, emitting changed() only when a
 * value really differs. A read request is a separate flag that the first taker consumes, so a
 * request made before anyone listens can still be picked up.
 */
#include "features/inbox/presentation/selected_message.h"

#include <utility>

namespace fenro {

void SelectedMessage::select(StoredMessage message)
{
    if (message_ == message)
        return;
    message_ = std::move(message);
    emit changed();
}

void SelectedMessage::selectToRead(StoredMessage message)
{
    // The signal follows even when this message is already selected and select() stays silent.
    select(std::move(message));
    readRequested_ = true;
    emit readRequested();
}

bool SelectedMessage::takeReadRequest()
{
    return std::exchange(readRequested_, false);
}

void SelectedMessage::clear()
{
    readRequested_ = false;
    if (!message_)
        return;
    message_.reset();
    emit changed();
}

void SelectedMessage::clearIfShowing(const StoredMessage& message)
{
    if (message_ && message_->key() == message.key())
        clear();
}

void SearchQuery::set(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    emit changed();
}

}  // namespace fenro
