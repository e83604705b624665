#pragma once

#include "features/mail/controller/mail_sources.h"
#include "features/mail/domain/local_draft.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace fenro {

// The drafts the editor keeps in the local store between sessions.
//
// Of the store it uses only drafts.
class EditorDrafts {
public:
    explicit EditorDrafts(StoreSource store);

    QCoro::Task<> save(LocalDraft draft);
    QCoro::Task<> remove(QString accountId, QString draftId);
    // The drafts of every named account, of any status, newest change first.
    QCoro::Task<std::vector<LocalDraft>> all(std::vector<QString> accountIds);

private:
    StoreSource store_;
};

}  // namespace fenro
