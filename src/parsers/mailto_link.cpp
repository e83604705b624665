/*
 * Turns a mailto: link into the recipients, subject, body and reply id of a message. The part
 * before "?" is a list of addresses; the name=value fields after it are decoded and applied in
 * order, adding to the address lists or filling a single value. Unusable parts are dropped, so
 * only a link with another scheme gives no result.
 */
#include "parsers/mailto_link.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

namespace fenro {
namespace {

const QString scheme = QStringLiteral("mailto:");

// Percent-decoding of one component; "+" stays a plus sign in mailto: links.
QString decoded(const QString& component)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component.toUtf8()));
}

// Accepts one "@" with text on both sides, so "a@b" passes and "Ann <a@b>" does not. The loop also
// refuses invisible format characters, such as the zero-width space, which the pattern would let
// through.
bool isAddress(const QString& address)
{
    static const QRegularExpression addrSpec(QStringLiteral("^[^\\s@<>,;:\"\\\\]+@[^\\s@<>,;:\"\\\\]+$"));
    for (const QChar c : address) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    return addrSpec.match(address).hasMatch();
}

// The list is split after decoding, so "a@x%2Cb@y" gives two addresses. Empty parts fail
// isAddress.
void addAddresses(std::vector<QString>& into, const QString& decodedList)
{
    for (const QString& part : decodedList.split(QLatin1Char(','))) {
        const QString address = part.trimmed();
        if (isAddress(address))
            into.push_back(address);
    }
}

// A header value on one line: any control character becomes a space.
QString oneLine(const QString& value)
{
    QString line = value;
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    // A decoded line break cannot start a new header line: "Hi%0D%0ABcc: x" becomes "Hi Bcc: x".
    return line.simplified();
}

QString plainBody(const QString& value)
{
    QString body = value;
    // Pairs go first; otherwise each "\r\n" would become two line breaks.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return body;
}

// "<a@b>" gives "a@b"; a value holding several ids contains a space and gives none.
std::optional<QString> messageId(const QString& value)
{
    QString id = oneLine(value);
    if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
        id = id.mid(1, id.size() - 2);
    if (id.isEmpty() || id.contains(QLatin1Char(' ')) || !id.contains(QLatin1Char('@')))
        return std::nullopt;
    return id;
}

// The first subject and body win even when empty, which is why they need flags. An invalid reply
// id leaves the place open for a later valid one.
void applyField(MailtoLink& link, bool& subjectSeen, bool& bodySeen, const QString& name, const QString& value)
{
    const QString field = name.toLower();
    if (field == QLatin1String("to"))
        addAddresses(link.to, value);
    else if (field == QLatin1String("cc"))
        addAddresses(link.cc, value);
    else if (field == QLatin1String("bcc"))
        addAddresses(link.bcc, value);
    else if (field == QLatin1String("subject") && !std::exchange(subjectSeen, true))
        link.subject = oneLine(value);
    else if (field == QLatin1String("body") && !std::exchange(bodySeen, true))
        link.body = plainBody(value);
    else if (field == QLatin1String("in-reply-to") && !link.inReplyTo)
        link.inReplyTo = messageId(value);
}

}  // namespace

std::optional<MailtoLink> parseMailtoLink(const QString& link)
{
    const QString text = link.trimmed();
    if (!text.startsWith(scheme, Qt::CaseInsensitive))
        return std::nullopt;
    const QString rest = text.mid(scheme.size());
    const qsizetype query = rest.indexOf(QLatin1Char('?'));

    MailtoLink result;
    // Without a "?" the index is -1, and left(-1) returns the whole text.
    addAddresses(result.to, decoded(rest.left(query)));
    if (query < 0)
        return result;
    bool subjectSeen = false;
    bool bodySeen = false;
    // Splitting comes before decoding, so an encoded "&" stays in its value: "body=a%26b" gives
    // "a&b".
    for (const QString& field : rest.mid(query + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf(QLatin1Char('='));
        // Skips fields with no "=" or no name. Only the first "=" separates, so "subject=a=b"
        // gives "a=b".
        if (equals <= 0)
            continue;
        applyField(result, subjectSeen, bodySeen, decoded(field.left(equals)), decoded(field.mid(equals + 1)));
    }
    return result;
}

}  // namespace fenro
