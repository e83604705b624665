#pragma once

#include <QString>

// Fixed texts shared by the mail records, the stores and the providers.
namespace fenro::vocabulary {

namespace screening {
inline const QString accepted = QStringLiteral("accepted");
inline const QString pending = QStringLiteral("pending");
inline const QString blocked = QStringLiteral("blocked");
}  // namespace screening

namespace folder {
inline const QString inbox = QStringLiteral("INBOX");
inline const QString archive = QStringLiteral("ARCHIVE");
inline const QString trash = QStringLiteral("TRASH");
inline const QString sent = QStringLiteral("SENT");
inline const QString snoozed = QStringLiteral("SNOOZED");
}  // namespace folder

namespace draftStatus {
inline const QString draft = QStringLiteral("draft");
inline const QString outbox = QStringLiteral("outbox");
}  // namespace draftStatus

namespace providerType {
inline const QString gmail = QStringLiteral("gmail");
inline const QString microsoft = QStringLiteral("microsoft");
inline const QString imapSmtp = QStringLiteral("imap_smtp");
}  // namespace providerType

// Remote ids of messages that exist only on this device, such as the
// recorded copy of a sent message, start with this.
inline const QString localOnlyPrefix = QStringLiteral("sent-");

inline bool isLocalOnly(const QString& remoteId)
{
    return remoteId.startsWith(localOnlyPrefix);
}

// The single-string key of a message: account id, "/", remote id.
inline QString messageKey(const QString& accountId, const QString& remoteId)
{
    return accountId + QLatin1Char('/') + remoteId;
}

}  // namespace fenro::vocabulary
