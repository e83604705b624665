#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace fenro {

// "morning" for hours 0-11, "afternoon" for 12-17, "evening" for 18-23.
QString partOfDay(const QTime& localTime);

// Who the greeting addresses. The source is the platform user's name when
// signed in, otherwise the part before "@" of the platform e-mail or, failing
// that, of the first mailbox; its first word, with the first letter
// upper-cased, is the name; "there" when nothing is left.
QString greetingName(const std::optional<QString>& platformUserName, const std::optional<QString>& platformEmail,
                     const std::optional<QString>& firstAccount);

// "Good morning, Ada"
QString greetingLine(const QDateTime& now, const QString& name);

// The line under the greeting.
QString greetingSubline(int unreadCount);

}  // namespace fenro
