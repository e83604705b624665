/*
 * Builds a MailMessage from raw bytes with GMime and fetches a single part's content later by its
 * number. parseMimeMessage reads the headers first, then walks the leaf parts and lets readPart
 * sort each into attachments or body text. mimePartContent parses the same bytes again and repeats
 * the walk, so the ids handed out with attachments find the same parts. Nothing is kept between
 * calls; the GMime objects live only as long as the call that parsed them.
 */
#include "parsers/mime/mime_message_parser.h"

#include "parsers/mime/gmime_support.h"
#include "parsers/mime/mime_part_walk.h"
#include "parsers/mime/text_charset.h"

#include <QRegularExpression>

namespace fenro {

namespace {

GObjectPtr<GMimeMessage> parsedMessage(const QByteArray& raw)
{
    // GMime must be initialised before its streams and parsers are created, whichever of the two
    // public functions comes first.
    ensureGMime();
    GObjectPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), static_cast<size_t>(raw.size())));
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    return GObjectPtr<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

QString headerText(const char* value)
{
    return value == nullptr ? QString() : QString::fromUtf8(value).remove(QChar(0));
}

// Turns a missing header and one holding only white space into the same "none", so callers need
// not test for empty text.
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
            // Groups are flattened in place by recursion: a group of two between two single
            // mailboxes yields four entries in reading order. The pointers are borrowed from the
            // list, so the message must outlive them.
            for (InternetAddressMailbox* member : mailboxesOf(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address))))
                mailboxes.push_back(member);
        }
    }
    return mailboxes;
}

QString addressOf(InternetAddressMailbox* mailbox)
{
    // Lower-cases the whole address, the part before the "@" included, so spellings that differ in
    // case come out equal.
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
    // Without a mailbox in From the sender fields keep their initial values; with several, the
    // first one is taken.
    if (senders.empty())
        return;
    into.fromAddress = addressOf(senders.front());
    into.fromName = presentText(internet_address_get_name(INTERNET_ADDRESS(senders.front())));
}

std::optional<QDateTime> dateOf(GMimeMessage* message)
{
    GDateTime* date = g_mime_message_get_date(message);
    if (date == nullptr)
        return std::nullopt;
    // Going through epoch seconds keeps the instant but drops the sender's UTC offset; the result
    // is then expressed in the local time zone.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date));
    if (!moment.isValid())
        return std::nullopt;
    return moment.toLocalTime();
}

std::vector<QString> referencesOf(GMimeMessage* message)
{
    std::vector<QString> references;
    const QString header = headerText(g_mime_object_get_header(GMIME_OBJECT(message), "References"));
    // Splitting at runs of white space also separates ids on folded lines. The ids keep their
    // angle brackets and their order.
    for (const QString& id : header.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        references.push_back(id);
    return references;
}

bool isAttachment(GMimeObject* part)
{
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(part);
    return disposition != nullptr && g_mime_content_disposition_is_attachment(disposition);
}

QString mediaTypeOf(GMimeObject* part)
{
    GMimeContentType* type = g_mime_object_get_content_type(part);
    if (type == nullptr)
        return QStringLiteral("text/plain");
    GCharPtr mediaType(g_mime_content_type_get_mime_type(type));
    return headerText(mediaType.get()).toLower();
}

MailAttachment attachmentOf(GMimeObject* part, const QString& partId)
{
    const char* fileName = GMIME_IS_PART(part) ? g_mime_part_get_filename(GMIME_PART(part)) : nullptr;
    const QString name = headerText(fileName).trimmed();
    // The disposition is known to exist here, because readPart calls this function only after
    // isAttachment has found one.
    const char* size = g_mime_content_disposition_get_parameter(g_mime_object_get_content_disposition(part), "size");
    return MailAttachment{
        .id = partId,
        .filename = name.isEmpty() ? QStringLiteral("attachment") : name,
        .mimeType = mediaTypeOf(part),
        .size = size == nullptr ? 0 : qMax<qint64>(0, QByteArray(size).trimmed().toLongLong()),
    };
}

QString bodyText(GMimeObject* part)
{
    // A part without a charset parameter passes an empty name, which makes textInCharset go
    // straight to its fallbacks.
    return textInCharset(decodedContent(part), QByteArray(g_mime_object_get_content_type_parameter(part, "charset")));
}

void readPart(GMimeObject* part, const QString& partId, MailMessage& into)
{
    // Attachments are taken out first; otherwise an attached text file could fill the place of the
    // message body.
    if (isAttachment(part)) {
        into.attachments.push_back(attachmentOf(part, partId));
        return;
    }
    const QString type = mediaTypeOf(part);
    // The first part of each text type wins. Later ones are left out rather than appended.
    if (type == QLatin1String("text/plain") && !into.plainText)
        into.plainText = bodyText(part);
    else if (type == QLatin1String("text/html") && !into.html)
        into.html = bodyText(part);
}

}  // namespace

MailMessage parseMimeMessage(const QByteArray& raw)
{
    MailMessage parsed;
    GObjectPtr<GMimeMessage> message = parsedMessage(raw);
    // When GMime builds no message, the caller gets the default-constructed result instead of an
    // error.
    if (!message)
        return parsed;
    readSender(message.get(), parsed);
    parsed.subject = presentText(g_mime_message_get_subject(message.get()));
    parsed.date = dateOf(message.get());
    parsed.to = addressesOf(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO));
    parsed.cc = addressesOf(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_CC));
    parsed.rfcMessageId = presentText(g_mime_object_get_header(GMIME_OBJECT(message.get()), "Message-ID"));
    parsed.rfcReferences = referencesOf(message.get());
    forEachLeafPart(message.get(), [&](GMimeObject* part, const QString& partId) { readPart(part, partId, parsed); });
    return parsed;
}

std::optional<QByteArray> mimePartContent(const QByteArray& raw, const QString& partId)
{
    GObjectPtr<GMimeMessage> message = parsedMessage(raw);
    std::optional<QByteArray> content;
    forEachLeafPart(message.get(), [&](GMimeObject* part, const QString& number) {
        // The walk cannot be stopped early, so the check on content skips the work once the part
        // is found. For an unparsed message the walk visits nothing and the result is none.
        if (!content && number == partId)
            content = decodedContent(part);
    });
    return content;
}

}  // namespace fenro
