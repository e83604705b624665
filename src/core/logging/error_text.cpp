/*
 * Turns an exception, held directly or by pointer, into text.
 */
#include "core/logging/error_text.h"

namespace fenro {

QString errorText(const std::exception& failure)
{
    return QString::fromUtf8(failure.what());
}

// Rethrows to reach the exception behind the pointer, which must not be null.
QString errorText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return errorText(error);
    } catch (...) {
        return QStringLiteral("Something went wrong.");
    }
}

}  // namespace fenro
