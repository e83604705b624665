#pragma once

#include "store/queries/mail_sources.h"
#include "store/records/local_draft.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace fenro {

class DraftStore;

// The drafts the editor keeps in the local store between sessions.
class EditorDrafts {
public:
    explicit EditorDrafts(StoreSource<DraftStore> store);

    QCoro::Task<> save(LocalDraft draft);
    QCoro::Task<> remove(QString accountId, QString draftId);
    // The drafts of every named account, of any status, newest change first.
    QCoro::Task<std::vector<LocalDraft>> all(std::vector<QString> accountIds);

private:
    StoreSource<DraftStore> store_;
};

}  // namespace fenro
