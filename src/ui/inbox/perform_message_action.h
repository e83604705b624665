#pragma once

#include "ui/app/screen_work.h"
#include "ui/inbox/message_action.h"
#include "ui/inbox/inbox_services.h"
#include "store/records/stored_message.h"

#include <vector>

namespace fenro {

// Does `action` to `message`, the same way wherever it was asked for: opening
// goes through the reader route, answers open the composer, archiving and
// trashing clear the reader when it shows the message and offer Undo.
// Snoozing needs the day picker of the screen that asked, so it is the
// screen's own and does nothing here. The work runs through `work`, the
// asking screen's: an answer still being built when it goes is dropped.
void performMessageAction(const ScreenWork& work, const InboxServices& services, const StoredMessage& message,
                          MessageAction action);

}  // namespace fenro
