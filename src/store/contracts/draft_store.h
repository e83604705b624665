#pragma once

#include "store/records/local_draft.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace fenro {

// The drafts and outbox entries kept locally. Failures are raised to the
// caller.
class DraftStore {
public:
    virtual ~DraftStore() = default;

    // Drafts of the account, newest change first; only `status` when given.
    virtual QCoro::Task<std::vector<LocalDraft>> draftsFor(QString accountId,
                                                           std::optional<QString> status = std::nullopt) = 0;
    virtual QCoro::Task<> saveDraft(LocalDraft draft) = 0;
    virtual QCoro::Task<> deleteDraft(QString accountId, QString draftId) = 0;
};

}  // namespace fenro
