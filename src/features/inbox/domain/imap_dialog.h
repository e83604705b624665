#pragma once

#include "features/accounts/domain/imap_config.h"

#include <QString>

#include <optional>

namespace fenro {

// The four fields of the "Connect an IMAP account" dialog, as typed.
struct ImapDialogFields {
    QString email{};
    QString server{};
    QString username{};
    QString password{};
};

// The configuration to connect, or none when the e-mail field is blank. The
// account e-mail is trimmed and lower-cased; a blank username falls back to
// the e-mail as typed (trimmed); the password is taken exactly as typed. The
// IMAP port is 993 unless the server field ends in ":port".
std::optional<ImapConfig> imapConfigFromDialog(const ImapDialogFields& fields);

}  // namespace fenro
