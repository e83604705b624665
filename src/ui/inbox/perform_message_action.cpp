/*
 * Sends an action on one message to the reader callback, the composer or the mail controller.
 * Controller calls and answers are handed to work and not awaited here. Archive and trash share
 * one helper that also clears the reader and posts the Undo notice.
 */
#include "ui/inbox/perform_message_action.h"

#include "ui/inbox/answer_step.h"
#include "ui/inbox/selected_message.h"
#include "mail/controller/mail_controller.h"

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

// Hands over one move per message and posts the notice straight away, without awaiting the moves.
void removeWithUndo(const ScreenWork& work, const InboxServices& services, const std::vector<StoredMessage>& messages,
                    bool toTrash)
{
    auto mail = services.mail;
    for (const StoredMessage& message : messages) {
        // The selection is optional; without one there is no reader to clear and the move goes
        // ahead.
        if (services.selection)
            services.selection->clearIfShowing(message);
        work.run(toTrash ? "trash" : "archive", toTrash ? mail->deleteMessage(message) : mail->archive(message));
    }
    // The folder the messages are being moved to, which is where Undo has to take them from.
    const QString from = toTrash ? vocabulary::folder::trash : vocabulary::folder::archive;
    // The closure owns copies of the messages as they were before the move, since the caller's
    // vector, a temporary, is gone by the time Undo is pressed.
    work.notify({.text = removedText(messages.size(), toTrash),
                 .actionLabel = QObject::tr("Undo"),
                 .action = [work, mail, messages, from] {
                     for (const StoredMessage& message : messages)
                         work.run("undo", mail->restore(message, from));
                 }});
}

void answer(const ScreenWork& work, const InboxServices& services, const StoredMessage& message, DraftKind kind)
{
    work.run("answer", answerInComposer(work, services, message, kind));
}

}  // namespace

void performMessageAction(const ScreenWork& work, const InboxServices& services, const StoredMessage& message,
                          MessageAction action)
{
    auto mail = services.mail;
    switch (action) {
    case MessageAction::open:
        // The callback may be empty, and opening then does nothing.
        if (services.openInReader)
            services.openInReader(message.accountId, message.remoteId);
        return;
    case MessageAction::reply:
        return answer(work, services, message, DraftKind::reply);
    case MessageAction::replyAll:
        return answer(work, services, message, DraftKind::replyAll);
    case MessageAction::forward:
        return answer(work, services, message, DraftKind::forward);
    case MessageAction::toggleStar:
        return work.run("star", mail->toggleStar(message));
    case MessageAction::toggleRead:
        // The target state comes from the flag in the given copy, so an unread message becomes
        // read; toggleStar above leaves that choice to the controller.
        return work.run("mark read", mail->setRead(message, !message.isRead));
    case MessageAction::archive:
        return removeWithUndo(work, services, {message}, false);
    case MessageAction::trash:
        return removeWithUndo(work, services, {message}, true);
    case MessageAction::reportSpam:
        return work.run("report spam", mail->reportSpam(message));
    case MessageAction::snooze:
        return;
    }
}

}  // namespace fenro
