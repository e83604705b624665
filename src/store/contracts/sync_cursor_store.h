#pragma once

#include "store/records/sync_cursor_data.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace fenro {

// Where each account's synchronisation resumes. The mail core always passes
// "INBOX" as the mailbox. Failures are raised to the caller.
class SyncCursorStore {
public:
    virtual ~SyncCursorStore() = default;

    virtual QCoro::Task<std::optional<SyncCursorData>> cursorFor(QString accountId, QString mailbox) = 0;
    virtual QCoro::Task<> saveCursor(QString accountId, QString mailbox, SyncCursorData cursor) = 0;
};

}  // namespace fenro
