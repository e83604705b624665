#include "ui/inbox/perform_message_action.h"

#include "ui/inbox/answer_step.h"
#include "ui/inbox/failure_notice.h"
#include "ui/inbox/selected_message.h"
#include "mail/controller/mail_controller.h"

namespace fenro {
namespace {

void removeWithUndo(const InboxServices& services, const StoredMessage& message, bool toTrash)
{
    if (services.selection)
        services.selection->clearIfShowing(message);
    auto mail = services.mail;
    runShowingFailures(toTrash ? mail->deleteMessage(message) : mail->archive(message), services);
    if (!services.notify)
        return;
    const QString from = toTrash ? vocabulary::folder::trash : vocabulary::folder::archive;
    services.notify(toTrash ? QObject::tr("Moved to trash.") : QObject::tr("Archived."), QObject::tr("Undo"),
                    [services, message, from] { runShowingFailures(services.mail->restore(message, from), services); });
}

void answer(const InboxServices& services, const StoredMessage& message, DraftKind kind, QPointer<QObject> screen)
{
    runShowingFailures(answerInComposer(services, message, kind, std::move(screen)), services);
}

}  // namespace

void performMessageAction(const InboxServices& services, const StoredMessage& message, MessageAction action,
                          QPointer<QObject> screen)
{
    auto mail = services.mail;
    switch (action) {
    case MessageAction::open:
        if (services.openInReader)
            services.openInReader(message.accountId, message.remoteId);
        return;
    case MessageAction::reply:
        return answer(services, message, DraftKind::reply, std::move(screen));
    case MessageAction::replyAll:
        return answer(services, message, DraftKind::replyAll, std::move(screen));
    case MessageAction::forward:
        return answer(services, message, DraftKind::forward, std::move(screen));
    case MessageAction::toggleStar:
        return runShowingFailures(mail->toggleStar(message), services);
    case MessageAction::toggleRead:
        return runShowingFailures(mail->setRead(message, !message.isRead), services);
    case MessageAction::archive:
        return removeWithUndo(services, message, false);
    case MessageAction::trash:
        return removeWithUndo(services, message, true);
    case MessageAction::reportSpam:
        return runShowingFailures(mail->reportSpam(message), services);
    case MessageAction::snooze:
        return;
    }
}

}  // namespace fenro
