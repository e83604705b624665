/*
 * Wraps a task in a coroutine that turns its exceptions into notices.
 */
#include "ui/inbox/failure_notice.h"

#include "core/logging/error_text.h"

#include <exception>
#include <functional>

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

void runShowingFailures(QCoro::Task<> task, const InboxServices& services)
{
    // The services are captured by value because the task may finish after the caller's reference
    // has gone.
    reportingFailures(std::move(task), [services](QString text) { services.showNotice(text); });
}

}  // namespace fenro
