/*
 * Gives each logging category its runtime name and turns an exception into the readable name of
 * its type. A failure held for later is rethrown and caught, so both functions share one lookup
 * that works on the exception being handled.
 */
#include "core/logging/log.h"

Q_LOGGING_CATEGORY(logAccounts, "fenro.accounts")
Q_LOGGING_CATEGORY(logAi, "fenro.ai")
Q_LOGGING_CATEGORY(logGmail, "fenro.gmail")
Q_LOGGING_CATEGORY(logGraph, "fenro.graph")
Q_LOGGING_CATEGORY(logImap, "fenro.imap")
Q_LOGGING_CATEGORY(logInvites, "fenro.invitations")
Q_LOGGING_CATEGORY(logLists, "fenro.lists")
Q_LOGGING_CATEGORY(logNotify, "fenro.notify")
Q_LOGGING_CATEGORY(logOutbox, "fenro.outbox")
Q_LOGGING_CATEGORY(logPlatform, "fenro.platform")
Q_LOGGING_CATEGORY(logQueue, "fenro.queue")
Q_LOGGING_CATEGORY(logSearch, "fenro.search")
Q_LOGGING_CATEGORY(logStore, "fenro.store")
Q_LOGGING_CATEGORY(logSync, "fenro.sync")
Q_LOGGING_CATEGORY(logUi, "fenro.ui")
Q_LOGGING_CATEGORY(logVault, "fenro.vault")

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace fenro {

QString currentFailureKind()
{
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("no exception");
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter. For example,
    // N5fenro18SecureStorageErrorE becomes fenro::SecureStorageError.
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                           &std::free);
    // A name that cannot be demangled is returned in its raw form.
    return QString::fromUtf8(status == 0 && name ? name.get() : type->name());
}

QString failureKindOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        return currentFailureKind();
    }
}

}  // namespace fenro
