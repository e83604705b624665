#include "ui/inbox/answer_step.h"

#include "mail/composing/reply_builder.h"
#include "mail/controller/mail_controller.h"

namespace fenro {

QCoro::Task<> answerInComposer(ScreenWork work, InboxServices services, StoredMessage entry, DraftKind kind)
{
    const std::optional<MailMessage> full = co_await work.guard(services.mail->fetchOriginal(entry));
    if (services.openComposer)
        services.openComposer(buildReplySeed(full, kind, entry, entry.accountId));
}

}  // namespace fenro
