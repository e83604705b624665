/*
 * Turns a typed address field into checked entries, and mailboxes back into header and envelope
 * text. parseAddressList cuts the field with splitEntries, then hands the pieces to readMailbox,
 * which tokenises with readEntry and judges the address with addressProblem; the first fault found
 * becomes the entry's problem and leaves its mailbox unset. splitEntries and lastEntryStart share
 * FieldScanner, a state machine that must be fed the field from its first character, in order.
 */
#include "parsers/mail_address.h"

#include <QUrl>

namespace fenro {
namespace {

// The characters a dot-atom may hold besides letters and digits; any
// non-ASCII character counts as a letter (internationalised mail).
bool isAtomText(QChar c)
{
    static const QString specials = QStringLiteral("!#$%&'*+-/=?^_`{|}~");
    // Both halves of a surrogate pair lie above 0x7f, so such a character passes as two accepted
    // units. The dot is not in the list: isDotAtom admits it separately, and needsQuoting quotes a
    // name such as J. Doe because of it.
    return c.unicode() > 0x7f || (c.isLetterOrNumber() && c.unicode() < 0x80) || specials.contains(c);
}

bool isDotAtom(const QString& text)
{
    if (text.isEmpty() || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.'))
        || text.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : text) {
        if (c != QLatin1Char('.') && !isAtomText(c))
            return false;
    }
    return true;
}

bool isQuotedLocalPart(const QString& text)
{
    return text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'));
}

bool isDomainLabel(const QString& label)
{
    if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : label) {
        if (c != QLatin1Char('-') && !c.isLetterOrNumber())
            return false;
    }
    return true;
}

bool isDomain(const QString& domain)
{
    if (domain.startsWith(QLatin1Char('[')))
        return domain.endsWith(QLatin1Char(']')) && domain.size() > 2;
    const QStringList labels = domain.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        if (!isDomainLabel(label))
            return false;
    }
    // The label test accepts letters of any script, so the IDNA conversion has the last word:
    // toAce answers empty for a name it cannot encode.
    return !QUrl::toAce(domain).isEmpty();
}

// The index of the @ that separates local part and domain: the last one
// outside a quoted local part.
qsizetype separatorAt(const QString& address)
{
    bool quoted = false;
    qsizetype at = -1;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        // Inside quotes a backslash hides the next character, so an escaped quotation mark does
        // not end the quoted part. For "a@b"@x.com the @ at index 2 is passed over and 5 is
        // returned.
        if (c == QLatin1Char('\\') && quoted)
            ++i;
        else if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char('@') && !quoted)
            at = i;
    }
    return at;
}

// Why `address` is not an address the format allows; empty when it is.
QString addressProblem(const QString& address)
{
    if (address.isEmpty())
        return QStringLiteral("There is no address in it.");
    const qsizetype at = separatorAt(address);
    if (at < 0)
        return QStringLiteral("An address needs an @, as in name@example.com.");
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (local.isEmpty())
        return QStringLiteral("There is nothing before the @.");
    if (domain.isEmpty())
        return QStringLiteral("There is nothing after the @.");
    if (!isDotAtom(local) && !isQuotedLocalPart(local)) {
        if (local.contains(QLatin1Char(' ')))
            return QStringLiteral("Put the address in angle brackets after the name: Name <name@example.com>.");
        return QStringLiteral("The part before the @ holds characters an address cannot have.");
    }
    if (!isDomain(domain))
        return QStringLiteral("\"%1\" is not a valid domain.").arg(domain);
    return {};
}

QString collapsedSpaces(const QString& text)
{
    return text.simplified();
}

// One entry's text read into its name, address and comments.
struct Reading {
    // Holds the display name when angle is set; otherwise readEntry ends by putting the bare
    // address here.
    QString phrase{};
    QString comment{};
    // Unset means no brackets were written; an empty string means <>, which addressProblem reports
    // as holding no address.
    std::optional<QString> angle{};
    QString problem{};
};

// Reads a quoted string or comment starting after its opening character;
// answers the index after its closing one, or -1 when it never closes.
qsizetype readDelimited(const QString& text, qsizetype from, QChar close, bool nests, QString& into)
{
    // Starts at 1 for the opening character already consumed. A closing bracket that leaves the
    // depth above 0 is appended as text, so (a (b) c) yields a (b) c; with nests false the first
    // unescaped closing character ends the reading.
    int depth = 1;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            into += text.at(++i);
        } else if (nests && c == QLatin1Char('(')) {
            ++depth;
            into += c;
        } else if (c == close && --depth == 0) {
            return i + 1;
        } else {
            into += c;
        }
    }
    return -1;
}

Reading readEntry(const QString& text)
{
    Reading reading;
    QString raw;  // the text outside comments and angle brackets, quotes kept
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (reading.angle && !c.isSpace() && c != QLatin1Char('(')) {
            reading.problem = QStringLiteral("There is text after the address's closing >.");
            return reading;
        }
        if (c == QLatin1Char('"')) {
            QString quoted;
            const qsizetype end = readDelimited(text, i + 1, QLatin1Char('"'), false, quoted);
            if (end < 0) {
                reading.problem = QStringLiteral("A quotation mark is not closed.");
                return reading;
            }
            reading.phrase += quoted;
            // The phrase gets the unescaped content for use as a name, raw the original slice,
            // because a bare address like "a b"@x.com is valid only with its quotes.
            raw += text.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('(')) {
            QString comment;
            const qsizetype end = readDelimited(text, i + 1, QLatin1Char(')'), true, comment);
            if (end < 0) {
                reading.problem = QStringLiteral("A bracket ( is not closed.");
                return reading;
            }
            reading.comment += (reading.comment.isEmpty() ? QString() : QStringLiteral(" ")) + comment;
            reading.phrase += QLatin1Char(' ');
            i = end;
        } else if (c == QLatin1Char('<')) {
            const qsizetype end = text.indexOf(QLatin1Char('>'), i + 1);
            if (end < 0) {
                reading.problem = QStringLiteral("The address's angle bracket < is not closed.");
                return reading;
            }
            reading.angle = text.mid(i + 1, end - i - 1).trimmed();
            i = end + 1;
        } else if (c == QLatin1Char('>')) {
            reading.problem = QStringLiteral("There is a > without its <.");
            return reading;
        } else {
            reading.phrase += c;
            raw += c;
            ++i;
        }
    }
    if (!reading.angle) {
        // A bare address: what is left outside the comments is the address.
        reading.phrase = raw.trimmed();
    }
    return reading;
}

// An obsolete source route (`<@relay:bob@x>`) names the address after it.
QString withoutRoute(const QString& address)
{
    if (!address.startsWith(QLatin1Char('@')))
        return address;
    // Takes everything past the first colon, so later colons, as in an IPv6 literal, stay in the
    // address. Without a colon the result is empty.
    return address.section(QLatin1Char(':'), 1).trimmed();
}

AddressEntry readMailbox(const QString& written)
{
    AddressEntry entry{.written = written};
    const Reading reading = readEntry(written);
    if (!reading.problem.isEmpty()) {
        entry.problem = reading.problem;
        return entry;
    }
    const QString address = reading.angle ? withoutRoute(*reading.angle) : reading.phrase;
    const QString name = collapsedSpaces(reading.angle ? reading.phrase : reading.comment);
    entry.problem = addressProblem(address);
    if (entry.problem.isEmpty())
        entry.mailbox = MailAddress{.name = name, .address = address};
    return entry;
}

// Tells, character by character, whether a field's text is outside quotes,
// comments, angle brackets and domain literals, where separators count.
class FieldScanner {
public:
    // Whether the character at `i` stands outside; moves past an escaped
    // character inside quotes or comments.
    bool outsideAt(const QString& field, qsizetype& i)
    {
        const QChar c = field.at(i);
        // Taken before the state changes below, so an opening delimiter counts as outside and its
        // closing one as inside.
        const bool outside = !quoted_ && !angled_ && !literal_ && commentDepth_ == 0;
        if ((quoted_ || commentDepth_ > 0) && c == QLatin1Char('\\') && i + 1 < field.size()) {
            // Leaves i on the escaped character, which the caller's loop then steps past; a caller
            // must keep its own copy of the index to know which character the answer is about.
            ++i;
            return false;
        }
        if (c == QLatin1Char('"') && commentDepth_ == 0 && !angled_)
            quoted_ = !quoted_;
        else if (c == QLatin1Char('(') && !quoted_ && !angled_)
            ++commentDepth_;
        else if (c == QLatin1Char(')') && !quoted_ && !angled_ && commentDepth_ > 0)
            --commentDepth_;
        else if (c == QLatin1Char('<') && !quoted_ && commentDepth_ == 0)
            angled_ = true;
        else if (c == QLatin1Char('>') && !quoted_ && commentDepth_ == 0)
            angled_ = false;
        else if (c == QLatin1Char('[') && !quoted_ && commentDepth_ == 0)
            literal_ = true;
        else if (c == QLatin1Char(']') && !quoted_ && commentDepth_ == 0)
            literal_ = false;
        return outside;
    }

private:
    bool quoted_ = false;
    bool angled_ = false;
    bool literal_ = false;  // a domain literal, [IPv6:...]
    int commentDepth_ = 0;
};

bool isSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char(';');
}

// Splits the field at the commas and semicolons outside quotes, comments and
// angle brackets; a colon there opens a group, whose members come out one by
// one.
std::vector<QString> splitEntries(const QString& field)
{
    std::vector<QString> pieces;
    QString current;
    FieldScanner scanner;
    bool inGroup = false;
    const auto finish = [&] {
        if (!current.trimmed().isEmpty())
            pieces.push_back(current.trimmed());
        current.clear();
    };
    for (qsizetype i = 0; i < field.size(); ++i) {
        const qsizetype at = i;
        const bool outside = scanner.outsideAt(field, i);
        const QChar c = field.at(at);
        if (outside && isSeparator(c)) {
            finish();
            if (c == QLatin1Char(';'))
                inGroup = false;
            continue;
        }
        // Inside a group a further colon is ordinary text, until a semicolon ends the group. For
        // Team: a@x, b@y; the text Team is discarded and a@x and b@y come out.
        if (outside && c == QLatin1Char(':') && !inGroup) {
            current.clear();  // the group's name
            inGroup = true;
            continue;
        }
        // Copies two characters when the scanner skipped an escape, so readEntry meets the
        // backslash again and can decode it.
        current += field.mid(at, i - at + 1);
    }
    finish();
    return pieces;
}

bool needsQuoting(const QString& name)
{
    for (const QChar c : name) {
        if (c != QLatin1Char(' ') && !isAtomText(c))
            return true;
    }
    return false;
}

}  // namespace

std::vector<AddressEntry> parseAddressList(const QString& field)
{
    std::vector<AddressEntry> entries;
    // Entries that fail keep their place in the list, so the caller has to check mailbox before
    // using one.
    for (const QString& piece : splitEntries(field))
        entries.push_back(readMailbox(piece));
    return entries;
}

qsizetype lastEntryStart(const QString& field)
{
    FieldScanner scanner;
    qsizetype start = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const qsizetype at = i;
        if (scanner.outsideAt(field, i) && (isSeparator(field.at(at)) || field.at(at) == QLatin1Char(':')))
            start = at + 1;
    }
    return start;
}

QString entryProblemText(const AddressEntry& entry)
{
    // The two-argument arg fills both places in one pass, so a %2 typed by the person is shown as
    // it stands.
    return QStringLiteral("\u201C%1\u201D is not an address: %2").arg(entry.written, entry.problem);
}

QString envelopeAddress(const MailAddress& mailbox)
{
    const qsizetype at = separatorAt(mailbox.address);
    const QString domain = mailbox.address.mid(at + 1);
    // A domain literal has no IDNA form, and an address without @ has no domain to convert; both
    // are returned unchanged.
    if (at < 0 || domain.startsWith(QLatin1Char('[')))
        return mailbox.address;
    return mailbox.address.left(at + 1) + QString::fromLatin1(QUrl::toAce(domain));
}

QString headerEntry(const MailAddress& mailbox)
{
    if (mailbox.name.isEmpty())
        return mailbox.address;
    QString name = mailbox.name;
    if (needsQuoting(name)) {
        // Backslashes are doubled first; in the other order, those added before quotation marks
        // would be doubled as well. Doe, "J" becomes "Doe, \"J\"".
        name.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        name = QLatin1Char('"') + name + QLatin1Char('"');
    }
    return name + QStringLiteral(" <") + mailbox.address + QLatin1Char('>');
}

}  // namespace fenro
