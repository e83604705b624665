#pragma once

#include "store/records/stored_message.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace fenro {

// An immutable list of messages that copies in constant time. The mail state
// goes to every screen on each change; copying a hundred thousand loaded
// messages for each of them would cost more than the change itself.
class MessageList {
public:
    using const_iterator = std::vector<StoredMessage>::const_iterator;

    MessageList() = default;
    // Implicit, so that a vector of messages can stand where a list is asked.
    MessageList(std::vector<StoredMessage> messages)  // NOLINT(google-explicit-constructor)
        : messages_(std::make_shared<const std::vector<StoredMessage>>(std::move(messages)))
    {
    }
    MessageList(std::initializer_list<StoredMessage> messages) : MessageList(std::vector<StoredMessage>(messages)) {}

    const std::vector<StoredMessage>& all() const { return messages_ ? *messages_ : none(); }
    const_iterator begin() const { return all().begin(); }
    const_iterator end() const { return all().end(); }
    std::size_t size() const { return all().size(); }
    bool empty() const { return all().empty(); }
    const StoredMessage& front() const { return all().front(); }
    const StoredMessage& at(std::size_t index) const { return all().at(index); }
    const StoredMessage& operator[](std::size_t index) const { return all()[index]; }

    // The messages but the one of this account with this remote id.
    std::vector<StoredMessage> without(const QString& accountId, const QString& remoteId) const
    {
        std::vector<StoredMessage> remaining;
        std::copy_if(begin(), end(), std::back_inserter(remaining), [&](const StoredMessage& message) {
            return message.accountId != accountId || message.remoteId != remoteId;
        });
        return remaining;
    }

    bool operator==(const MessageList& other) const
    {
        return messages_ == other.messages_ || all() == other.all();
    }

private:
    static const std::vector<StoredMessage>& none()
    {
        static const std::vector<StoredMessage> empty;
        return empty;
    }

    std::shared_ptr<const std::vector<StoredMessage>> messages_;
};

}  // namespace fenro
