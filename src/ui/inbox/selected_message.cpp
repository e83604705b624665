/*
 * Holds the reader's current message and the search text, and signals changed only when something
 * differs. Selections go through show(), which drops a repeat of the same message and texts, while
 * a request to read is a separate flag that stays until taken or cleared.
 */
#include "ui/inbox/selected_message.h"

#include <utility>

namespace fenro {

// A newer copy of the shown message (read, starred, moved) keeps its
// matched texts; another message has none.
void SelectedMessage::select(StoredMessage message)
{
    const bool sameMessage = message_ && message_->key() == message.key();
    show(std::move(message), sameMessage ? matched_ : std::vector<QString>{});
}

void SelectedMessage::selectToRead(StoredMessage message, std::vector<QString> matched)
{
    show(std::move(message), std::move(matched));
    // Set before the signal so that a slot can take it at once. Both steps run even if show()
    // found nothing new, so opening the same message again still asks for the reader.
    readRequested_ = true;
    emit readRequested();
}

void SelectedMessage::show(StoredMessage message, std::vector<QString> matched)
{
    if (message_ == message && matched_ == matched)
        return;
    message_ = std::move(message);
    matched_ = std::move(matched);
    emit changed();
}

bool SelectedMessage::takeReadRequest()
{
    return std::exchange(readRequested_, false);
}

void SelectedMessage::clear()
{
    // Reset before the early return, so a pending request is dropped even when nothing is
    // selected.
    readRequested_ = false;
    matched_.clear();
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
