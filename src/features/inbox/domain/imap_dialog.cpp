#include "features/inbox/domain/imap_dialog.h"

namespace fenro {

std::optional<ImapConfig> imapConfigFromDialog(const ImapDialogFields& fields)
{
    const QString email = fields.email.trimmed();
    if (email.isEmpty())
        return std::nullopt;
    const QString username = fields.username.trimmed();
    return ImapConfig{
        .email = email.toLower(),
        .imapHost = fields.server.trimmed(),
        .imapPort = 993,
        .username = username.isEmpty() ? email : username,
        .password = fields.password,
        .smtpHost = std::nullopt,
        .smtpPort = 465,
    };
}

}  // namespace fenro
