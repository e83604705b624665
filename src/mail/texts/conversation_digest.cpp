/*
 * Builds a conversation's text from the newest message backwards, so that a tight limit costs the
 * oldest ones, with each message first stripped of quotes and signature. The fingerprint is
 * independent of that text and reads only the thread's two ends and its size.
 */
#include "mail/texts/conversation_digest.h"

#include "mail/texts/shown_message_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace fenro {
namespace {

bool startsQuotedHistory(const QString& line)
{
    static const QRegularExpression marker(
        QStringLiteral(R"(^\s*(On .+ wrote:|-{2,}\s*(Original Message|Forwarded message)\s*-{2,}|_{10,})\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return marker.match(line).hasMatch();
}

QString header(const StoredMessage& message)
{
    const QString name = shownSender(message);
    const QString sender =
        name == message.fromAddress ? name : name + QStringLiteral(" <") + message.fromAddress + QLatin1Char('>');
    const QString date = message.sentAt ? message.sentAt->toString(Qt::ISODate) : QStringLiteral("unknown date");
    return QStringLiteral("From: ") + sender + QStringLiteral("\nDate: ") + date + QStringLiteral("\n\n");
}

}  // namespace

QString ownWords(const QString& text)
{
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // A marker line ends the text for good, while a ">" line is dropped alone, so answers
        // written between quoted lines stay.
        if (line == QLatin1String("-- ") || line == QLatin1String("--") || startsQuotedHistory(line))
            break;
        if (!line.trimmed().startsWith(QLatin1Char('>')))
            kept << line;
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

QString conversationDigest(const std::vector<DigestMessage>& messages, qsizetype limit)
{
    const QString separator = QStringLiteral("\n\n---\n\n");
    QStringList parts;
    qsizetype length = 0;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        QString part = header(it->message) + ownWords(it->text);
        // The separator is paid for before the part: with a limit of 100 and 60 characters used,
        // its 7 leave room for 33.
        const qsizetype room = limit - length - (parts.isEmpty() ? 0 : separator.size());
        if (room <= 0)
            break;
        if (part.size() > room) {
            // Only the newest message is ever cut. An older one that does not fit ends the digest,
            // even if a still older one would fit, so the conversation has no gaps.
            if (!parts.isEmpty())
                break;
            part.truncate(room);
        }
        parts.prepend(part);
        length += part.size() + (parts.size() > 1 ? separator.size() : 0);
    }
    return parts.join(separator);
}

QString conversationFingerprint(const std::vector<StoredMessage>& thread)
{
    if (thread.empty())
        return {};
    // Needs the thread oldest first. The last id tells apart two threads of equal size whose
    // newest message differs.
    return thread.front().key() + QLatin1Char('#') + QString::number(thread.size()) + QLatin1Char('#')
        + thread.back().remoteId;
}

}  // namespace fenro
