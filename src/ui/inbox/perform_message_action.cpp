#include "ui/inbox/perform_message_action.h"

#include "ui/inbox/answer_step.h"
#include "ui/inbox/selected_message.h"
#include "mail/controller/mail_controller.h"

namespace fenro {
namespace {

void removeWithUndo(const ScreenWork& work, const InboxServices& services, const StoredMessage& message, bool toTrash)
{
    if (services.selection)
        services.selection->clearIfShowing(message);
    auto mail = services.mail;
    work.run(toTrash ? "trash" : "archive", toTrash ? mail->deleteMessage(message) : mail->archive(message));
    const QString from = toTrash ? vocabulary::folder::trash : vocabulary::folder::archive;
    work.notify({.text = toTrash ? QObject::tr("Moved to trash.") : QObject::tr("Archived."),
                 .actionLabel = QObject::tr("Undo"),
                 .action = [work, mail, message, from] { work.run("undo", mail->restore(message, from)); }});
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
        return work.run("mark read", mail->setRead(message, !message.isRead));
    case MessageAction::archive:
        return removeWithUndo(work, services, message, false);
    case MessageAction::trash:
        return removeWithUndo(work, services, message, true);
    case MessageAction::reportSpam:
        return work.run("report spam", mail->reportSpam(message));
    case MessageAction::snooze:
        return;
    }
}

}  // namespace fenro
