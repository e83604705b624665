#pragma once

#include "ui/app/screen_work.h"
#include "ui/inbox/inbox_services.h"
#include "store/records/local_draft.h"
#include "store/records/stored_message.h"

#include <QCoro/QCoroTask>

namespace fenro {

// The answer step of the inbox, its rows and the reader: fetch the full
// message behind `entry`, build the reply seed of `kind` from it (from the
// list entry alone when it cannot be had) and open the composer with it,
// provided the screen of `work` is still there by then. `opening` goes above
// the quoted message, as the answer's first words.
QCoro::Task<> answerInComposer(ScreenWork work, InboxServices services, StoredMessage entry, DraftKind kind,
                               QString opening = {});

}  // namespace fenro
