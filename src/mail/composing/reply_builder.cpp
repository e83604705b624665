/*
 * Prepares the prefilled answer to a stored message. buildReplySeed picks the base text, gives it
 * to quotePlain or forwardBlockPlain, and then lets fillRecipients and fillConversationIds add
 * what depends on the kind and on the fetched message. When there is no fetched message, the list
 * entry still supplies subject, sender, date and preview, but the reply headers stay empty. Names,
 * subjects and previews go through displayText, while a fetched body is used unchanged.
 */
#include "mail/composing/reply_builder.h"

#include "parsers/display_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace fenro {
namespace {

// Any chain of leading prefixes, whatever their letter case and blanks.
QRegularExpression prefixChain(const QString& words)
{
    // The colon is required after each word, so "RE: Aw : Plan" loses both prefixes while
    // "Regarding: Plan" keeps its first word.
    return QRegularExpression(QStringLiteral(R"(^(\s*(%1)\s*:\s*)+)").arg(words),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

const QRegularExpression& replyPrefix()
{
    static const QRegularExpression pattern = prefixChain(QStringLiteral("re|aw"));
    return pattern;
}

const QRegularExpression& forwardPrefix()
{
    static const QRegularExpression pattern = prefixChain(QStringLiteral("fwd?|wg"));
    return pattern;
}

QString prefixed(const QString& prefix, const QRegularExpression& chain, const std::optional<QString>& subject)
{
    QString bare = displayText(subject.value_or(QString()));
    // Only the given chain is dropped, so a reply to "Fwd: Plan" becomes "Re: Fwd: Plan".
    const QRegularExpressionMatch match = chain.match(bare);
    if (match.hasMatch())
        bare.remove(match.capturedStart(), match.capturedLength());
    // The outer trim turns a missing or empty subject into "Re:" without a trailing blank.
    return (prefix + bare.trimmed()).trimmed();
}

// "Name <address>", or the bare address without a name.
QString who(const std::optional<QString>& displayName, const QString& address)
{
    const QString name = displayText(displayName.value_or(QString()));
    if (!name.isEmpty())
        return name + QStringLiteral(" <") + displayText(address) + QLatin1Char('>');
    return displayText(address);
}

// "2024-03-05 at 9:07" in local time.
QString when(const std::optional<QDateTime>& date)
{
    if (!date)
        return QStringLiteral("an earlier date");
    const QDateTime local = date->toLocalTime();
    // The quotes keep "at" literal; unquoted, its letters would be read as date format codes. H
    // gives the hour without a leading zero.
    return QString::number(local.date().year()) + local.toString(QStringLiteral("-MM-dd 'at' H:mm"));
}

// The base text of the answer: the full plain-text body when it has any
// content, else the list entry's preview.
QString baseText(const std::optional<MailMessage>& full, const StoredMessage& entry)
{
    // A body of nothing but whitespace counts as missing. One with content is returned untrimmed.
    if (full && full->plainText && !full->plainText->trimmed().isEmpty())
        return *full->plainText;
    return displayText(entry.preview.value_or(QString()));
}

// `addresses` lower-cased, without the own address and the sender.
std::vector<QString> others(const std::vector<QString>& addresses, const QString& ownAddress, const QString& sender)
{
    std::vector<QString> result;
    for (const QString& address : addresses) {
        const QString lowered = address.toLower();
        // Both comparison values must already be lower-case, because only the listed address is
        // lowered here. Duplicates in the list stay.
        if (lowered != ownAddress && lowered != sender)
            result.push_back(lowered);
    }
    return result;
}

// A forward matches neither branch and leaves both lists empty.
void fillRecipients(ReplySeed& seed, const std::optional<MailMessage>& full, const StoredMessage& entry,
                    const QString& ownAddress)
{
    if (seed.kind == DraftKind::reply) {
        seed.to = {entry.fromAddress};
    } else if (seed.kind == DraftKind::replyAll) {
        const QString sender = entry.fromAddress.toLower();
        // The sender goes first, and others() leaves them out of the rest: with sender a, own
        // address b and To b, c, the reply goes to a and c.
        seed.to = {entry.fromAddress};
        if (full) {
            for (QString& address : others(full->to, ownAddress, sender))
                seed.to.push_back(std::move(address));
            seed.cc = others(full->cc, ownAddress, sender);
        }
    }
}

void fillConversationIds(ReplySeed& seed, const std::optional<MailMessage>& full)
{
    if (!full)
        return;
    seed.rfcInReplyTo = full->rfcMessageId;
    seed.rfcReferences = full->rfcReferences;
    // The chain grows by one: References x, y and Message-ID z give In-Reply-To z and References
    // x, y, z.
    if (full->rfcMessageId)
        seed.rfcReferences.push_back(*full->rfcMessageId);
}

}  // namespace

ReplySeed buildReplySeed(const std::optional<MailMessage>& full, DraftKind kind, const StoredMessage& entry,
                         const QString& accountAddress)
{
    const bool isForward = kind == DraftKind::forward;
    const QString base = baseText(full, entry);
    ReplySeed seed{
        .kind = kind,
        .subject = isForward ? forwardSubject(entry.subject) : replySubject(entry.subject),
        .body = isForward ? forwardBlockPlain(entry.fromAddress, entry.fromDisplay, entry.sentAt, entry.subject, base)
                          : quotePlain(entry.fromAddress, entry.fromDisplay, entry.sentAt, base),
        .inReplyTo = entry.remoteId,
        .threadRemoteId = entry.threadId,
        .forwardOf = isForward ? std::optional<QString>(entry.remoteId) : std::nullopt,
        .accountId = entry.accountId,
    };
    fillRecipients(seed, full, entry, accountAddress.toLower());
    fillConversationIds(seed, full);
    return seed;
}

QString replySubject(const std::optional<QString>& subject)
{
    return prefixed(QStringLiteral("Re: "), replyPrefix(), subject);
}

QString forwardSubject(const std::optional<QString>& subject)
{
    return prefixed(QStringLiteral("Fwd: "), forwardPrefix(), subject);
}

QString quotePlain(const QString& address, const std::optional<QString>& displayName,
                   const std::optional<QDateTime>& date, const QString& body)
{
    // An empty body still gives one line, and text already quoted gains a level: "> Hi" becomes ">
    // > Hi".
    QStringList lines = body.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line.prepend(QStringLiteral("> "));
    return QStringLiteral("On ") + when(date) + QStringLiteral(", ") + who(displayName, address) +
           QStringLiteral(" wrote:\n") + lines.join(QLatin1Char('\n'));
}

QString forwardBlockPlain(const QString& address, const std::optional<QString>& displayName,
                          const std::optional<QDateTime>& date, const std::optional<QString>& subject,
                          const QString& body)
{
    QStringList lines{
        QStringLiteral("---------- Forwarded message ----------"),
        QStringLiteral("From: ") + who(displayName, address),
        QStringLiteral("Date: ") + when(date),
    };
    // A missing subject leaves the line out; an empty one still writes it.
    if (subject)
        lines << QStringLiteral("Subject: ") + displayText(*subject);
    // The empty entry becomes the blank line between header and body when the list is joined.
    lines << QString() << body;
    return lines.join(QLatin1Char('\n'));
}

}  // namespace fenro
