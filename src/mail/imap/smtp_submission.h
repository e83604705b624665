#pragma once

#include "store/accounts/imap_config.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace fenro {

// Submits one message over SMTP with implicit TLS or STARTTLS as the settings
// say (20-second time-out, verified certificate): EHLO fenro, AUTH PLAIN, MAIL FROM, RCPT TO for every
// recipient, DATA, and QUIT on every path. Blocking: call it on a worker
// thread. Throws MailProtocolException with the server's answer on failure.
void submitMessage(const ImapConfig& config, const QString& from, const std::vector<QString>& recipients,
                   const QByteArray& message);

}  // namespace fenro
