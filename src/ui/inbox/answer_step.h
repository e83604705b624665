#pragma once

#include "ui/inbox/inbox_services.h"
#include "store/records/local_draft.h"
#include "store/records/stored_message.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

namespace fenro {

// The answer step of the inbox, its rows and the reader: fetch the full
// message behind `entry`, build the reply seed of `kind` from it (from the
// list entry alone when it cannot be had) and open the composer with it,
// provided `screen` is still there by then.
QCoro::Task<> answerInComposer(InboxServices services, StoredMessage entry, DraftKind kind, QPointer<QObject> screen);

}  // namespace fenro
