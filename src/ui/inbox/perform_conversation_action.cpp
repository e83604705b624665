/*
 * Applies one action to the conversations behind a set of inbox rows. Archive and trash share a
 * coroutine that clears the reader, awaits the controller's move and then offers one Undo, while
 * star and read go straight to the controller. Spam is passed row by row to performMessageAction,
 * and actions meant for a single message go there with the first row alone.
 */
#include "ui/inbox/perform_conversation_action.h"

#include "mail/controller/mail_controller.h"
#include "ui/inbox/perform_message_action.h"
#include "ui/inbox/selected_message.h"

#include <algorithm>

namespace fenro {
namespace {

QString removedText(std::size_t count, bool toTrash)
{
    if (count == 1)
        return toTrash ? QObject::tr("Moved to trash.") : QObject::tr("Archived.");
    const auto n = static_cast<int>(count);
    return toTrash ? QObject::tr("%n conversations moved to trash.", nullptr, n)
                   : QObject::tr("%n conversations archived.", nullptr, n);
}

// The parameters are copies because the coroutine may go on after performOnConversations has
// returned.
QCoro::Task<> removeWithUndo(ScreenWork work, InboxServices services, std::vector<StoredMessage> rows, bool toTrash)
{
    for (const StoredMessage& row : rows) {
        if (services.selection)
            services.selection->clearIfShowing(row);
    }
    auto mail = services.mail;
    // Taken before rows is moved from below. It counts conversations, not messages: two rows may
    // bring five messages back in moved, and the notice still says 2.
    const std::size_t count = rows.size();
    // Awaited apart: g++ 12 destroys the result of a co_await inside a
    // conditional expression twice.
    std::vector<StoredMessage> moved;
    if (toTrash)
        moved = co_await mail->deleteConversations(std::move(rows));
    else
        moved = co_await mail->archiveConversations(std::move(rows));
    const QString from = toTrash ? vocabulary::folder::trash : vocabulary::folder::archive;
    // Posted only once the move has returned, since Undo needs the moved messages. The closure
    // holds copies because it may run after this coroutine has ended.
    work.notify({.text = removedText(count, toTrash),
                 .actionLabel = QObject::tr("Undo"),
                 .action = [work, mail, moved, from] { work.run("undo", mail->restoreAll(moved, from)); }});
}

}  // namespace

void performOnConversations(const ScreenWork& work, const InboxServices& services,
                            const std::vector<StoredMessage>& rows, MessageAction action)
{
    if (rows.empty())
        return;
    auto mail = services.mail;
    switch (action) {
    case MessageAction::archive:
        return work.run("archive", removeWithUndo(work, services, rows, false));
    case MessageAction::trash:
        return work.run("trash", removeWithUndo(work, services, rows, true));
    case MessageAction::toggleStar: {
        // One unstarred row among starred ones gives false, so the whole set is starred.
        const bool allStarred = std::ranges::all_of(rows, &StoredMessage::isStarred);
        return work.run("star", mail->setConversationsStarred(rows, !allStarred));
    }
    case MessageAction::toggleRead:
        // Each row gets its own call because the new state depends on that row: a read and an
        // unread row swap states.
        for (const StoredMessage& row : rows)
            work.run("mark read", mail->setConversationsRead({row}, !row.isRead));
        return;
    case MessageAction::reportSpam:
        for (const StoredMessage& row : rows)
            performMessageAction(work, services, row, action);
        return;
    case MessageAction::open:
    case MessageAction::reply:
    case MessageAction::replyAll:
    case MessageAction::forward:
    case MessageAction::snooze:
        // rows.front() is valid here because an empty list returned at the top.
        return performMessageAction(work, services, rows.front(), action);
    }
}

}  // namespace fenro
