/*
 * Prepares a stored message's texts for display. Fallbacks are chosen after `displayText` has run,
 * so a name or subject that it leaves empty is replaced just like a missing one.
 */
#include "mail/texts/shown_message_text.h"

#include "parsers/display_text.h"

namespace fenro {

QString shownSender(const StoredMessage& message)
{
    const QString name = displayText(message.fromDisplay.value_or(QString()));
    return name.isEmpty() ? displayText(message.fromAddress) : name;
}

QString shownSubject(const StoredMessage& message)
{
    const QString subject = displayText(message.subject.value_or(QString()));
    return subject.isEmpty() ? QStringLiteral("(no subject)") : subject;
}

QString shownPreview(const StoredMessage& message)
{
    return displayText(message.preview.value_or(QString()));
}

}  // namespace fenro
