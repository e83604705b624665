#pragma once

#include "ui/app/screen_work.h"
#include "ui/inbox/inbox_services.h"
#include "ui/inbox/message_action.h"
#include "store/records/stored_message.h"

#include <vector>

namespace fenro {

// Does `action` to the whole conversations inbox rows stand for (the one a
// row's menu was opened on, or the rows checked), each row given by the
// message it shows, as the big webmail clients do: archiving and trashing
// move every message of each conversation in the inbox and offer one Undo
// for all of them; starring stars them all unless all rows are starred
// already (then unstars them); reading toggles each row and reads (or
// unreads) all of its conversation. An answer, opening or snoozing goes to
// the first row's message, as performMessageAction does it.
void performOnConversations(const ScreenWork& work, const InboxServices& services,
                            const std::vector<StoredMessage>& rows, MessageAction action);

}  // namespace fenro
