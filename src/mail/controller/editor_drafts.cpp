/*
 * Saves, deletes and lists editor drafts through a DraftStore that each call obtains anew from its
 * source.
 */
#include "mail/controller/editor_drafts.h"

#include "store/contracts/draft_store.h"

#include <algorithm>

namespace fenro {

EditorDrafts::EditorDrafts(StoreSource<DraftStore> store) : store_(std::move(store)) {}

QCoro::Task<> EditorDrafts::save(LocalDraft draft)
{
    auto store = co_await store_();
    co_await store->saveDraft(std::move(draft));
}

QCoro::Task<> EditorDrafts::remove(QString accountId, QString draftId)
{
    auto store = co_await store_();
    co_await store->deleteDraft(accountId, draftId);
}

QCoro::Task<std::vector<LocalDraft>> EditorDrafts::all(std::vector<QString> accountIds)
{
    auto store = co_await store_();
    std::vector<LocalDraft> drafts;
    for (const QString& accountId : accountIds) {
        const auto part = co_await store->draftsFor(accountId);
        drafts.insert(drafts.end(), part.begin(), part.end());
    }
    // The drafts come in grouped by account, so they are merged by time here. Stable sorting keeps
    // drafts with equal updatedAt in the order of accountIds, then in the store's order.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const LocalDraft& a, const LocalDraft& b) { return a.updatedAt > b.updatedAt; });
    co_return drafts;
}

}  // namespace fenro
