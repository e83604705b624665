#pragma once

#include "store/records/stored_message.h"

#include <QString>

namespace fenro {

// Past this many addresses a recipient line names the first ones and how
// many more there are.
inline constexpr int shownRecipients = 3;

// Whether the account that holds the message sent it (a message in Sent).
bool isOwnMessage(const StoredMessage& message);

// Who the reader's header names as the sender: the display name, or for a
// message of one's own the account's address (its list rows read "To: …").
QString headerSender(const StoredMessage& message);

// The line under the sender's name in an open message's header: the
// sender's address (unless the name is the address) and the recipients,
// "ann@x.test · to bob@y.test, me, carol@z.test and 2 more · cc dan@z.test".
// The account's own address reads "me"; "to me" when the message names no one.
QString headerDetails(const StoredMessage& message);

}  // namespace fenro
