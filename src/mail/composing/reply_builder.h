#pragma once

#include "mail/composing/reply_seed.h"
#include "store/records/local_draft.h"
#include "parsers/mail_message.h"
#include "store/records/stored_message.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace fenro {

// The seed of an answer to `entry`, received by `accountAddress`. `full` is
// the fetched message when it could be had; without it the list entry's
// preview is quoted and a reply to all addresses only the sender.
ReplySeed buildReplySeed(const std::optional<MailMessage>& full, DraftKind kind, const StoredMessage& entry,
                         const QString& accountAddress);

// "Re: " before the subject, after dropping any leading chain of "Re:"/"AW:".
QString replySubject(const std::optional<QString>& subject);

// "Fwd: " before the subject, after dropping any leading chain of
// "Fw:"/"Fwd:"/"WG:".
QString forwardSubject(const std::optional<QString>& subject);

// "On <date>, <sender> wrote:" and every line of `body` behind "> ".
QString quotePlain(const QString& address, const std::optional<QString>& displayName,
                   const std::optional<QDateTime>& date, const QString& body);

// The "---------- Forwarded message ----------" header lines, a blank line and
// `body` as it is.
QString forwardBlockPlain(const QString& address, const std::optional<QString>& displayName,
                          const std::optional<QDateTime>& date, const std::optional<QString>& subject,
                          const QString& body);

}  // namespace fenro
