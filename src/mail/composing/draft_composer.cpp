/*
 * Prepares what the composer sends: recipient fields are split into addresses or checked for
 * problems, and the input becomes a draft with its signature attached. A signature is HTML, so
 * composing needs both directions of conversion: the signature is stripped for the text version,
 * and the plain body is escaped for the HTML version.
 */
#include "mail/composing/draft_composer.h"

#include "parsers/mail_address.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace fenro {
namespace {

const QString signatureSeparator = QStringLiteral("\n\n-- \n");

QRegularExpression caseInsensitive(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// Decoded in this order; "&amp;" comes last so that "&amp;lt;" becomes "&lt;".
constexpr std::array<std::pair<const char*, const char*>, 6> decodedEntities{{
    {"&nbsp;", " "},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&quot;", "\""},
    {"&#39;", "'"},
    {"&amp;", "&"},
}};

// "&" first, so that the later replacements are not escaped twice.
constexpr std::array<std::pair<const char*, const char*>, 6> escapedCharacters{{
    {"&", "&amp;"},
    {"<", "&lt;"},
    {">", "&gt;"},
    {"\"", "&quot;"},
    {"'", "&#39;"},
    {"/", "&#47;"},
}};

// Applies the pairs one after another, each to the result of the one before, so the order of a
// table is part of its meaning.
template <std::size_t N>
QString replaceAll(QString text, const std::array<std::pair<const char*, const char*>, N>& replacements)
{
    for (const auto& [from, to] : replacements)
        text.replace(QLatin1String(from), QLatin1String(to));
    return text;
}

// The body as HTML: escaped, each line feed a <br>.
QString bodyAsHtml(const QString& body)
{
    // Line feeds are replaced after escaping; the other way round, the inserted break tags would
    // be escaped and shown as text.
    return replaceAll(body, escapedCharacters).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

}  // namespace

std::vector<QString> parseAddresses(const QString& field)
{
    std::vector<QString> addresses;
    // An entry that could not be parsed keeps its text as written, so it is not silently lost;
    // addressProblem reports it.
    for (const AddressEntry& entry : parseAddressList(field))
        addresses.push_back(entry.mailbox ? headerEntry(*entry.mailbox) : entry.written);
    return addresses;
}

std::optional<QString> addressProblem(const QString& field)
{
    // Reports the first bad entry only; a field that yields no entries has no problem.
    for (const AddressEntry& entry : parseAddressList(field)) {
        if (!entry.mailbox)
            return entryProblemText(entry);
    }
    return std::nullopt;
}

QString stripHtml(const QString& html)
{
    static const QRegularExpression lineBreakTag = caseInsensitive(QStringLiteral(R"(<br\s*/?>)"));
    static const QRegularExpression blockEndTag = caseInsensitive(QStringLiteral("</(p|div|li|tr|h[1-6])>"));
    static const QRegularExpression anyTag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blankLines(QStringLiteral("\n{3,}"));

    QString text = html;
    // Tags that end a line become line feeds before the remaining tags are removed, or
    // neighbouring paragraphs would run together.
    text.replace(lineBreakTag, QStringLiteral("\n"));
    text.replace(blockEndTag, QStringLiteral("\n"));
    text.remove(anyTag);
    // Decoded only after the tags are gone: "a &lt;b&gt; c" becomes "a <b> c", whereas decoding
    // first would make the tag pattern remove the middle.
    text = replaceAll(std::move(text), decodedEntities);
    // Three or more line feeds in a row shrink to two, leaving at most one blank line there.
    text.replace(blankLines, QStringLiteral("\n\n"));
    return text.trimmed();
}

DraftMessage composeDraft(DraftInput input)
{
    // The body is copied, not moved, because the signature branch below reads it twice more.
    DraftMessage draft{
        .to = std::move(input.to),
        .cc = std::move(input.cc),
        .bcc = std::move(input.bcc),
        .subject = std::move(input.subject),
        .text = input.body,
        .html = std::nullopt,
        .kind = input.kind,
        .inReplyTo = std::move(input.inReplyTo),
        .threadRemoteId = std::move(input.threadRemoteId),
        .rfcInReplyTo = std::move(input.rfcInReplyTo),
        .rfcReferences = std::move(input.rfcReferences),
        .attachments = std::move(input.attachments),
    };
    // An absent or blank signature leaves the draft as plain text with no HTML version.
    const QString signature = input.signature.value_or(QString()).trimmed();
    if (signature.isEmpty())
        return draft;

    draft.text = input.body + signatureSeparator + stripHtml(signature);
    // Built from the original body rather than draft.text, which already ends with the stripped
    // signature and would show it twice.
    draft.html = QStringLiteral("<div>") + bodyAsHtml(input.body) + QStringLiteral("</div><br>-- <br><div>") +
                 signature + QStringLiteral("</div>");
    return draft;
}

}  // namespace fenro
