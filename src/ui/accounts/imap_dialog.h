#pragma once

#include "store/accounts/imap_config.h"
#include "mail/accounts/mail_server_settings.h"

#include <QString>

#include <optional>

namespace fenro {

// The fields of the "Connect an IMAP account" dialog, as typed.
struct ImapDialogFields {
    QString email{};
    QString server{};
    QString username{};
    QString password{};
    QString smtpServer{};
};

// The configuration to connect, or none when the e-mail field is blank. The
// account e-mail is trimmed and lower-cased; a blank username falls back to
// the e-mail as typed (trimmed); the password is taken exactly as typed. The
// IMAP port is 993 unless the server field ends in ":port"; a blank SMTP
// server means the IMAP host on port 465. Port 143 (IMAP) and port 587 (SMTP)
// are spoken with STARTTLS, every other port with TLS from the first byte.
std::optional<ImapConfig> imapConfigFromDialog(const ImapDialogFields& fields);

// The configuration for servers that discovery found.
ImapConfig imapConfigFromDiscovery(const QString& email, const QString& password, const DiscoveredServers& servers);

// "host:port" as the dialog's server fields take it.
QString serverField(const MailServer& server);

// "imap.example.com, port 993, TLS" for the dialog's summary.
QString serverSummary(const MailServer& server);

}  // namespace fenro
