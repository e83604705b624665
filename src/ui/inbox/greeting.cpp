/*
 * Builds the greeting from the clock, the best known name and the unread count, using plain
 * functions without shared state.
 */
#include "ui/inbox/greeting.h"

#include <QRegularExpression>

namespace fenro {
namespace {

QString localPart(const QString& address)
{
    // An address without "@" comes back whole.
    return address.section(QLatin1Char('@'), 0, 0);
}

QString firstWordCapitalised(const QString& text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // For blank text the list is empty and value(0) gives an empty string, where indexing would
    // fail.
    const QString word = text.trimmed().split(whiteSpace, Qt::SkipEmptyParts).value(0);
    return word.left(1).toUpper() + word.mid(1);
}

}  // namespace

QString partOfDay(const QTime& localTime)
{
    if (localTime.hour() < 12)
        return QStringLiteral("morning");
    if (localTime.hour() < 18)
        return QStringLiteral("afternoon");
    return QStringLiteral("evening");
}

QString greetingName(const std::optional<QString>& platformUserName, const std::optional<QString>& platformEmail,
                     const std::optional<QString>& firstAccount)
{
    QString source;
    if (platformUserName)
        source = *platformUserName;
    else if (platformEmail)
        source = localPart(*platformEmail);
    else if (firstAccount)
        source = localPart(*firstAccount);
    const QString name = firstWordCapitalised(source);
    return name.isEmpty() ? QStringLiteral("there") : name;
}

QString greetingLine(const QDateTime& now, const QString& name)
{
    return QStringLiteral("Good ") + partOfDay(now.toLocalTime().time()) + QStringLiteral(", ") + name;
}

QString greetingSubline(int unreadCount)
{
    return unreadCount > 0 ? QStringLiteral("Inbox zero isn't far away.") : QStringLiteral("Inbox zero. Enjoy the quiet.");
}

}  // namespace fenro
