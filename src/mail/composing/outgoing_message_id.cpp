/*
 * Joins a random UUID and the sender's domain into a Message-ID.
 */
#include "mail/composing/outgoing_message_id.h"

#include <QRegularExpression>
#include <QUuid>

namespace fenro {

QString newOutgoingMessageId(const QString& fromAddress)
{
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
    const QString domain = fromAddress.section(QLatin1Char('@'), -1);
    // Without an '@', section() returns the whole text, so "ann" alone would pass as a host name;
    // hence the separate check.
    const bool usable = fromAddress.contains(QLatin1Char('@')) && hostName.match(domain).hasMatch();
    const QString unique = QUuid::createUuid().toString(QUuid::Id128);
    return QStringLiteral("<%1@%2>").arg(unique, usable ? domain : QStringLiteral("localhost"));
}

}  // namespace fenro
