#include "features/inbox/presentation/answer_step.h"

#include "core/logging/error_text.h"

#include "features/composer/domain/reply_builder.h"
#include "features/mail/controller/mail_controller.h"

#include <exception>

namespace fenro {
namespace {

QCoro::Task<> reportingFailures(QCoro::Task<> task, std::function<void(QString)> report)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& failure) {
        report(errorText(failure));
    }
}

}  // namespace

QCoro::Task<> answerInComposer(InboxServices services, StoredMessage entry, DraftKind kind, QPointer<QObject> screen)
{
    const std::optional<MailMessage> full = co_await services.mail->fetchOriginal(entry);
    // The QPointer turns null if the screen was destroyed during the fetch.
    if (!screen || !services.openComposer)
        co_return;
    services.openComposer(buildReplySeed(full, kind, entry, entry.accountId));
}

void runShowingFailures(QCoro::Task<> task, const InboxServices& services)
{
    reportingFailures(std::move(task), [services](QString text) { services.showNotice(text); });
}

}  // namespace fenro
