#include "ui/inbox/answer_step.h"

#include "mail/composing/reply_builder.h"
#include "mail/controller/mail_controller.h"

namespace fenro {

QCoro::Task<> answerInComposer(InboxServices services, StoredMessage entry, DraftKind kind, QPointer<QObject> screen)
{
    const std::optional<MailMessage> full = co_await services.mail->fetchOriginal(entry);
    if (!screen || !services.openComposer)
        co_return;
    services.openComposer(buildReplySeed(full, kind, entry, entry.accountId));
}

}  // namespace fenro
