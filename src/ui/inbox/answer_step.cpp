/*
 * Fetches the original message, builds a reply seed from it and hands that seed to the composer.
 */
#include "ui/inbox/answer_step.h"

#include "mail/composing/reply_builder.h"
#include "mail/controller/mail_controller.h"

namespace fenro {

QCoro::Task<> answerInComposer(ScreenWork work, InboxServices services, StoredMessage entry, DraftKind kind,
                               QString opening)
{
    const std::optional<MailMessage> full = co_await work.guard(services.mail->fetchOriginal(entry));
    ReplySeed seed = buildReplySeed(full, kind, entry, entry.accountId);
    // An opening of " Thanks " becomes "Thanks", a blank line, then the seed's body; a blank
    // opening leaves the body untouched.
    if (!opening.trimmed().isEmpty())
        seed.body = opening.trimmed() + QStringLiteral("\n\n") + seed.body;
    if (services.openComposer)
        services.openComposer(std::move(seed));
}

}  // namespace fenro
