#include "mail/imap/imap_account_sync.h"

#include "mail/imap/imap_mirrored_folders.h"
#include "mail/imap/imap_session.h"
#include "store/records/mail_vocabulary.h"
#include "mail/provider/sync_cursor_keys.h"

#include <algorithm>
#include <map>

namespace fenro {

namespace {

SyncCursorData folderCursor(const SyncCursorData& cursor, const QString& folder)
{
    if (folder == vocabulary::folder::inbox) {
        SyncCursorData own = cursor;
        own.values.erase(cursorKey::mailboxes);
        return own;
    }
    const auto mailboxes = cursor.values.find(cursorKey::mailboxes);
    if (mailboxes == cursor.values.end() || !mailboxes->is_object())
        return {};
    const auto own = mailboxes->find(folder.toStdString());
    if (own == mailboxes->end() || !own->is_object())
        return {};
    return SyncCursorData{.values = *own};
}

template <typename T>
void append(std::vector<T>& into, std::vector<T> more)
{
    into.insert(into.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

void join(SyncResult& into, SyncResult step)
{
    append(into.changedIds, std::move(step.changedIds));
    append(into.removedIds, std::move(step.removedIds));
    append(into.stateChanges, std::move(step.stateChanges));
    into.hasMore = into.hasMore || step.hasMore;
    if (step.progress) {
        const SyncProgress sum = into.progress.value_or(SyncProgress{});
        into.progress =
            SyncProgress{.stored = sum.stored + step.progress->stored, .total = sum.total + step.progress->total};
    }
}

// Every local message goes, and every folder starts again: the one whose
// mailbox changed from its reset position, the others from scratch.
SyncResult resetFrom(const QString& folder, const SyncCursorData& resetCursor)
{
    SyncResult reset{.reset = true};
    if (folder == vocabulary::folder::inbox)
        reset.cursor = resetCursor;
    else
        reset.cursor.values[cursorKey::mailboxes][folder.toStdString()] = resetCursor.values;
    return reset;
}

}  // namespace

SyncResult synchronizeAccount(ImapSession& session, const SyncCursorData& cursor, const ImapSyncLimits& limits)
{
    session.refreshMailboxes();
    // A server naming one mailbox for two folders gets it mirrored once, for
    // the first of them.
    std::vector<QString> folders;
    std::vector<QByteArray> mirrored;
    for (const QString& folder : mirroredFolders()) {
        const std::optional<QByteArray> mailbox = session.mailboxOf(folder);
        if (!mailbox || std::find(mirrored.begin(), mirrored.end(), *mailbox) != mirrored.end())
            continue;
        mirrored.push_back(*mailbox);
        folders.push_back(folder);
    }
    // INBOX is stepped last, so that fetching its messages next finds it
    // selected: selecting it again after other mailboxes makes a server such
    // as Dovecot read a large INBOX's index anew.
    std::vector<QString> stepOrder = folders;
    std::stable_partition(stepOrder.begin(), stepOrder.end(),
                          [](const QString& folder) { return folder != vocabulary::folder::inbox; });
    std::map<QString, SyncResult> steps;
    for (const QString& folder : stepOrder) {
        SyncResult step = synchronizeMailbox(session, folder, folderCursor(cursor, folder), limits);
        if (step.reset)
            return resetFrom(folder, step.cursor);
        steps.emplace(folder, std::move(step));
    }
    // Handed out in the folders' order: new INBOX mail first.
    SyncResult joined;
    nlohmann::ordered_json mailboxCursors = nlohmann::ordered_json::object();
    for (const QString& folder : folders) {
        SyncResult& step = steps.at(folder);
        if (folder == vocabulary::folder::inbox)
            joined.cursor = step.cursor;
        else
            mailboxCursors[folder.toStdString()] = step.cursor.values;
        join(joined, std::move(step));
    }
    joined.cursor.values[cursorKey::mailboxes] = std::move(mailboxCursors);
    return joined;
}

}  // namespace fenro
