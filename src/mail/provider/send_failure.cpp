#include "mail/provider/send_failure.h"

#include "core/text_exception.h"
#include "mail/provider/mail_protocol_exception.h"
#include "mail/provider/provider_errors.h"

namespace fenro {

namespace {

// Gmail and Graph answer a message they will never take with 400 (a
// malformed or refused recipient, a message they cannot read) or 413 (too
// large). Throttling (429, a 403 naming a usage limit), a refused token and
// their own failures (5xx) pass.
bool isRefusedForGood(const StatusException& error)
{
    return error.statusCode() == 400 || error.statusCode() == 413;
}

}  // namespace

SendFailureKind sendFailureKind(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SmtpReplyException& error) {
        return error.replyCode() >= 500 ? SendFailureKind::Permanent : SendFailureKind::Temporary;
    } catch (const UnsendableMessageException&) {
        return SendFailureKind::Permanent;
    } catch (const StatusException& error) {
        return isRefusedForGood(error) ? SendFailureKind::Permanent : SendFailureKind::Temporary;
    } catch (...) {
        return SendFailureKind::Temporary;
    }
}

QString sendFailureReason(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TextException& error) {
        return error.text();
    } catch (...) {
        return QStringLiteral("The message could not be sent.");
    }
}

}  // namespace fenro
