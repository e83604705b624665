#include "mime/mime_message_parser.h"

#include "mime/gmime_support.h"
#include "mime/header_blocks.h"
#include "mime/mime_part_walk.h"
#include "mime/text_charset.h"

#include <QRegularExpression>

namespace fenro {

namespace {

GObjectPtr<GMimeMessage> parsedMessage(const QByteArray& original)
{
    ensureGMime();
    const QByteArray raw = withHeaderBlocksEnded(original);
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), static_cast<size_t>(raw.size())));
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    return GObjectPtr<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

QString headerText(const char* value)
{
    return value == nullptr ? QString() : QString::fromUtf8(value).remove(QChar(0));
}

std::optional<QString> presentText(const char* value)
{
    const QString text = headerText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Every mailbox of a list, group members included, in order.
std::vector<InternetAddressMailbox*> mailboxesOf(InternetAddressList* list)
{
    std::vector<InternetAddressMailbox*> mailboxes;
    if (list == nullptr)
        return mailboxes;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            mailboxes.push_back(INTERNET_ADDRESS_MAILBOX(address));
        } else if (INTERNET_ADDRESS_IS_GROUP(address)) {
            for (InternetAddressMailbox* member :
                 mailboxesOf(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address))))
                mailboxes.push_back(member);
        }
    }
    return mailboxes;
}

QString addressOf(InternetAddressMailbox* mailbox)
{
    return headerText(internet_address_mailbox_get_addr(mailbox)).trimmed().toLower();
}

std::vector<QString> addressesOf(InternetAddressList* list)
{
    std::vector<QString> addresses;
    for (InternetAddressMailbox* mailbox : mailboxesOf(list)) {
        QString address = addressOf(mailbox);
        if (!address.isEmpty())
            addresses.push_back(std::move(address));
    }
    return addresses;
}

void readSender(GMimeMessage* message, MailMessage& into)
{
    const std::vector<InternetAddressMailbox*> senders = mailboxesOf(g_mime_message_get_from(message));
    if (senders.empty())
        return;
    into.fromAddress = addressOf(senders.front());
    into.fromName = presentText(internet_address_get_name(INTERNET_ADDRESS(senders.front())));
}

// The Date header with a zone glued to the time ("00:01+0000") parted from
// it: the date parser reads the glued form as a time without its minutes.
QByteArray dateWithZoneApart(const char* header)
{
    static const QRegularExpression gluedZone(QStringLiteral(R"((\d:\d\d(?::\d\d)?)([+-]\d{4}))"));
    return QString::fromLatin1(header).replace(gluedZone, QStringLiteral("\\1 \\2")).toLatin1();
}

std::optional<QDateTime> dateOf(GMimeMessage* message)
{
    const char* header = g_mime_object_get_header(GMIME_OBJECT(message), "Date");
    if (header == nullptr)
        return std::nullopt;
    GDateTimePtr date(g_mime_utils_header_decode_date(dateWithZoneApart(header).constData()));
    if (!date)
        return std::nullopt;
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date.get()));
    if (!moment.isValid())
        return std::nullopt;
    return moment.toLocalTime();
}

std::vector<QString> referencesOf(GMimeMessage* message)
{
    std::vector<QString> references;
    const QString header = headerText(g_mime_object_get_header(GMIME_OBJECT(message), "References"));
    for (const QString& id : header.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        references.push_back(id);
    return references;
}

bool isMarkedAsAttachment(GMimeObject* part)
{
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(part);
    return disposition != nullptr && g_mime_content_disposition_is_attachment(disposition);
}

bool isNamed(GMimeObject* part)
{
    return GMIME_IS_PART(part) && !headerText(g_mime_part_get_filename(GMIME_PART(part))).trimmed().isEmpty();
}

// A part the sender offered as a file: marked as an attachment, or named.
bool isAttachment(GMimeObject* part)
{
    return isMarkedAsAttachment(part) || isNamed(part);
}

// The part's media type in lower case; a missing or invalid one (no
// subtype, stray words) is text/plain, as MIME prescribes.
QString mediaTypeOf(GMimeObject* part)
{
    static const QRegularExpression valid(QStringLiteral(R"(^[a-z0-9!#$&^_.+-]+/[a-z0-9!#$&^_.+-]+$)"));
    // The parser reads what it can of a broken header; the header as written decides.
    const QString written = headerText(g_mime_object_get_header(part, "Content-Type")).section(QLatin1Char(';'), 0, 0);
    if (!written.trimmed().isEmpty() && !valid.match(written.trimmed().toLower()).hasMatch())
        return QStringLiteral("text/plain");
    GMimeContentType* type = g_mime_object_get_content_type(part);
    if (type == nullptr)
        return QStringLiteral("text/plain");
    GCharPtr mediaType(g_mime_content_type_get_mime_type(type));
    const QString text = headerText(mediaType.get()).toLower();
    return valid.match(text).hasMatch() ? text : QStringLiteral("text/plain");
}

MailAttachment attachmentOf(GMimeObject* part, const QString& partId)
{
    const char* fileName = GMIME_IS_PART(part) ? g_mime_part_get_filename(GMIME_PART(part)) : nullptr;
    const QString name = headerText(fileName).trimmed();
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(part);
    const char* size = disposition == nullptr ? nullptr : g_mime_content_disposition_get_parameter(disposition, "size");
    bool sizeGiven = false;
    const qint64 givenSize = size == nullptr ? 0 : QByteArray(size).trimmed().toLongLong(&sizeGiven);
    return MailAttachment{
        .id = partId,
        .filename = name.isEmpty() ? QStringLiteral("attachment") : name,
        .mimeType = mediaTypeOf(part),
        // Most writers give no size; the decoded content tells it.
        .size = sizeGiven && givenSize >= 0 ? givenSize : decodedContent(part).size(),
    };
}

// A calendar object sent beside the text (a meeting invitation) is offered as
// the file the desktop's calendar opens.
MailAttachment calendarAttachmentOf(GMimeObject* part, const QString& partId)
{
    MailAttachment attachment = attachmentOf(part, partId);
    attachment.filename = QStringLiteral("invite.ics");
    return attachment;
}

QString bodyText(GMimeObject* part)
{
    return textInCharset(decodedContent(part), QByteArray(g_mime_object_get_content_type_parameter(part, "charset")));
}

QString htmlOfPlain(const QString& text)
{
    return QStringLiteral("<pre>") + text.toHtmlEscaped() + QStringLiteral("</pre>");
}

// Adds a block after the bodies read so far: `plain` to the plain text, and
// `html` (or the plain block as preformatted text) to an HTML body when
// there is one or `html` is given.
void appendBlock(MailMessage& into, const QString& plain, const std::optional<QString>& html = std::nullopt)
{
    const QString before = into.plainText.value_or(QString());
    into.plainText = before.isEmpty() ? plain : before + QStringLiteral("\n\n") + plain;
    if (into.html || html) {
        const QString htmlBefore = into.html.value_or(before.isEmpty() ? QString() : htmlOfPlain(before));
        into.html = htmlBefore + QStringLiteral("<hr>") + html.value_or(htmlOfPlain(plain));
    }
}

std::optional<MailingListHeaders> mailingListOf(GMimeMessage* message)
{
    const auto header = [&](const char* name) {
        return headerText(g_mime_object_get_header(GMIME_OBJECT(message), name)).simplified();
    };
    MailingListHeaders headers{.listId = header("List-Id"),
                               .unsubscribe = header("List-Unsubscribe"),
                               .unsubscribePost = header("List-Unsubscribe-Post")};
    if (headers.unsubscribe.isEmpty())
        return std::nullopt;
    return headers;
}

void readMessage(GMimeMessage* message, MailMessage& into, int forwardDepth);

// Forwarded messages shown inside each other; deeper ones are still offered
// as files.
constexpr int maximumForwardDepth = 4;

QString forwardedHeading(const MailMessage& forwarded)
{
    QStringList lines{QStringLiteral("---------- Forwarded message ----------")};
    const QString from = forwarded.fromName
                             ? *forwarded.fromName + QStringLiteral(" <") + forwarded.fromAddress + QLatin1Char('>')
                             : forwarded.fromAddress;
    lines << QStringLiteral("From: ") + from;
    if (forwarded.date)
        lines << QStringLiteral("Date: ") + forwarded.date->toString(Qt::RFC2822Date);
    lines << QStringLiteral("Subject: ") + forwarded.subject.value_or(QString());
    if (!forwarded.to.empty())
        lines << QStringLiteral("To: ")
                     + QStringList(forwarded.to.begin(), forwarded.to.end()).join(QStringLiteral(", "));
    return lines.join(QLatin1Char('\n'));
}

// A message inside the message (forwarded, returned by a bounce, an entry
// of a digest): its headers and bodies follow the bodies read so far, and
// the whole of it is offered as an .eml file.
void readEmbeddedMessage(GMimeMessagePart* part, const QString& partId, MailMessage& into, int forwardDepth)
{
    MailMessage embedded;
    if (GMimeMessage* message = g_mime_message_part_get_message(part); message && forwardDepth < maximumForwardDepth) {
        readMessage(message, embedded, forwardDepth + 1);
        const QString heading = forwardedHeading(embedded);
        const QString plain = heading + QStringLiteral("\n\n") + embedded.plainText.value_or(QString());
        std::optional<QString> html;
        if (embedded.html)
            html = htmlOfPlain(heading) + *embedded.html;
        appendBlock(into, plain, html);
    }
    into.attachments.push_back(MailAttachment{
        .id = partId,
        .filename = embedded.subject.value_or(QStringLiteral("Forwarded message")) + QStringLiteral(".eml"),
        .mimeType = QStringLiteral("message/rfc822"),
        .size = decodedContent(GMIME_OBJECT(part)).size(),
    });
}

// Parts of a delivery report a person reads as text.
bool isReportText(const QString& type)
{
    return type == QLatin1String("message/delivery-status") || type == QLatin1String("text/rfc822-headers")
           || type == QLatin1String("message/disposition-notification");
}

void readPart(GMimeObject* part, const QString& partId, MailMessage& into, int forwardDepth)
{
    if (GMIME_IS_MESSAGE_PART(part)) {
        readEmbeddedMessage(GMIME_MESSAGE_PART(part), partId, into, forwardDepth);
        return;
    }
    const QString type = mediaTypeOf(part);
    if (isAttachment(part)) {
        into.attachments.push_back(attachmentOf(part, partId));
        // A named text part shown inline is read where it stands, as mail
        // readers show it, and stays a file to save.
        if (type == QLatin1String("text/plain") && !isMarkedAsAttachment(part))
            appendBlock(into, bodyText(part));
        return;
    }
    if (type == QLatin1String("text/plain") && !into.plainText)
        into.plainText = bodyText(part);
    else if (type == QLatin1String("text/html") && !into.html)
        into.html = bodyText(part);
    else if (isReportText(type))
        appendBlock(into, bodyText(part).trimmed());
    else if (type == QLatin1String("text/calendar"))
        into.attachments.push_back(calendarAttachmentOf(part, partId));
}

void readMessage(GMimeMessage* message, MailMessage& into, int forwardDepth)
{
    readSender(message, into);
    into.subject = presentText(g_mime_message_get_subject(message));
    into.date = dateOf(message);
    into.to = addressesOf(g_mime_message_get_addresses(message, GMIME_ADDRESS_TYPE_TO));
    into.cc = addressesOf(g_mime_message_get_addresses(message, GMIME_ADDRESS_TYPE_CC));
    into.rfcMessageId = presentText(g_mime_object_get_header(GMIME_OBJECT(message), "Message-ID"));
    into.rfcReferences = referencesOf(message);
    if (forwardDepth == 0)
        into.mailingList = mailingListOf(message);
    forEachLeafPart(message,
                    [&](GMimeObject* part, const QString& partId) { readPart(part, partId, into, forwardDepth); });
}

}  // namespace

MailMessage parseMimeMessage(const QByteArray& raw)
{
    MailMessage parsed;
    GObjectPtr<GMimeMessage> message = parsedMessage(raw);
    if (message)
        readMessage(message.get(), parsed, 0);
    return parsed;
}

std::optional<QByteArray> mimePartContent(const QByteArray& raw, const QString& partId)
{
    GObjectPtr<GMimeMessage> message = parsedMessage(raw);
    std::optional<QByteArray> content;
    forEachLeafPart(message.get(), [&](GMimeObject* part, const QString& number) {
        if (!content && number == partId)
            content = decodedContent(part);
    });
    return content;
}

}  // namespace fenro
