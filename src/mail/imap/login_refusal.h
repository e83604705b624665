#pragma once

#include "mail/provider/mail_protocol_exception.h"

#include <QString>

namespace fenro {

// The server refused the user name and password.
class LoginRefusedException : public MailProtocolException {
public:
    using MailProtocolException::MailProtocolException;
};

// What a refused login means for the person signing in, read from the
// server's own reply (`reply`, as sent): the provider wants an app password,
// wants OAuth instead of any password, or did not accept the password.
LoginRefusedException loginRefusal(const QString& server, const QString& reply);

}  // namespace fenro
