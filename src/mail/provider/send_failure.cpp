#include "mail/provider/send_failure.h"

#include "core/text_exception.h"
#include "mail/provider/mail_protocol_exception.h"

namespace fenro {

SendFailureKind sendFailureKind(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SmtpReplyException& error) {
        return error.replyCode() >= 500 ? SendFailureKind::Permanent : SendFailureKind::Temporary;
    } catch (const UnsendableMessageException&) {
        return SendFailureKind::Permanent;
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
