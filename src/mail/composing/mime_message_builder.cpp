/*
 * Turns a DraftMessage into the bytes of a mail message with GMime. buildOutgoingMessage fills the
 * address, date, id and threading headers on one GMimeMessage, then asks contentOf for the body
 * tree and serialises the result. The tree grows from the inside out: bodyPart gives a text part
 * or a multipart/alternative, and contentOf wraps it in multipart/mixed when there are
 * attachments. Typed values pass through headerSafe before they reach a header, so a line break in
 * one cannot start another header. Helpers that create a part hand it back in a GObjectPtr, and
 * the containers take references of their own.
 */
#include "mail/composing/mime_message_builder.h"

#include "mime/gmime_support.h"
#include "mime/media_type.h"

#include <QStringList>

namespace fenro {

namespace {

QByteArray headerBytes(const QString& value)
{
    return headerSafe(value).toUtf8();
}

// One entry the person typed: a bare address or "Name <address>". A name
// outside ASCII is written as an encoded word; an entry that is not one
// mailbox is written as it stands.
void addAddress(InternetAddressList* list, const QString& address)
{
    const QByteArray entry = headerBytes(address.trimmed());
    GObjectPtr<InternetAddressList> parsed(internet_address_list_parse(nullptr, entry.constData()));
    if (parsed && internet_address_list_length(parsed.get()) == 1 &&
        INTERNET_ADDRESS_IS_MAILBOX(internet_address_list_get_address(parsed.get(), 0))) {
        internet_address_list_append(list, parsed.get());
        return;
    }
    // The whole entry becomes the address of one mailbox without a display name, so it is neither
    // dropped nor split into several recipients.
    GObjectPtr<InternetAddress> literal(internet_address_mailbox_new(nullptr, entry.constData()));
    internet_address_list_add(list, literal.get());
}

void addAddresses(GMimeMessage* message, GMimeAddressType type, const std::vector<QString>& addresses)
{
    // The list belongs to the message: appending to it fills the header, and it must not be
    // released here.
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    for (const QString& address : addresses)
        addAddress(list, address);
}

void setHeader(GMimeMessage* message, const char* name, const QString& value)
{
    g_mime_object_set_header(GMIME_OBJECT(message), name, headerBytes(value).constData(), "utf-8");
}

// Quoted-printable keeps every line of the body under 77 characters, however
// long the person's paragraph, and no byte outside ASCII travels raw.
GObjectPtr<GMimeObject> textPart(const char* subtype, const QString& text)
{
    GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
    g_mime_text_part_set_text(part, text.toUtf8().constData());
    g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return GObjectPtr<GMimeObject>(GMIME_OBJECT(part));
}

GObjectPtr<GMimeObject> multipart(const char* subtype, std::vector<GObjectPtr<GMimeObject>> parts)
{
    GMimeMultipart* container = g_mime_multipart_new_with_subtype(subtype);
    for (const GObjectPtr<GMimeObject>& part : parts)
        g_mime_multipart_add(container, part.get());
    return GObjectPtr<GMimeObject>(GMIME_OBJECT(container));
}

GObjectPtr<GMimeObject> calendarPart(const CalendarPart& calendar)
{
    GMimePart* part = g_mime_part_new_with_type("text", "calendar");
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "UTF-8");
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "method", headerBytes(calendar.method).constData());
    GObjectPtr<GMimeStream> bytes(
        g_mime_stream_mem_new_with_buffer(calendar.ics.constData(), static_cast<size_t>(calendar.ics.size())));
    // GMIME_CONTENT_ENCODING_DEFAULT says that the stream holds the raw, unencoded bytes; the
    // encoding set on the part below is the one applied when the message is written.
    GObjectPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(bytes.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return GObjectPtr<GMimeObject>(GMIME_OBJECT(part));
}

GObjectPtr<GMimeObject> bodyPart(const DraftMessage& draft)
{
    if (!draft.html && !draft.calendar)
        return textPart("plain", draft.text);
    // In multipart/alternative the later part is the preferred one, so the order runs from plain
    // text through HTML to the calendar; reversing it would make capable readers show the plain
    // text.
    std::vector<GObjectPtr<GMimeObject>> alternatives;
    alternatives.push_back(textPart("plain", draft.text));
    if (draft.html)
        alternatives.push_back(textPart("html", *draft.html));
    if (draft.calendar)
        alternatives.push_back(calendarPart(*draft.calendar));
    return multipart("alternative", std::move(alternatives));
}

GObjectPtr<GMimeObject> attachmentPart(const DraftAttachmentData& attachment)
{
    // The type must contain a slash, since at(1) reads its second half: "application/pdf" gives
    // "application" and "pdf".
    const QStringList type = mediaTypeForFileName(attachment.name).split(QLatin1Char('/'));
    GMimePart* part = g_mime_part_new_with_type(type.at(0).toUtf8().constData(), type.at(1).toUtf8().constData());
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    g_mime_part_set_filename(part, headerBytes(attachment.name).constData());
    GObjectPtr<GMimeStream> bytes(g_mime_stream_mem_new_with_buffer(attachment.bytes.constData(),
                                                                     static_cast<size_t>(attachment.bytes.size())));
    GObjectPtr<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(bytes.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GObjectPtr<GMimeObject>(GMIME_OBJECT(part));
}

GObjectPtr<GMimeObject> contentOf(const DraftMessage& draft)
{
    if (draft.attachments.empty())
        return bodyPart(draft);
    std::vector<GObjectPtr<GMimeObject>> parts;
    parts.push_back(bodyPart(draft));
    for (const DraftAttachmentData& attachment : draft.attachments)
        parts.push_back(attachmentPart(attachment));
    return multipart("mixed", std::move(parts));
}

void stampDateAndId(GMimeMessage* message, const QString& fromAddress, const std::optional<QString>& messageId)
{
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message, now);
    g_date_time_unref(now);
    // A Message-ID the draft brings is written as it is and so must carry its own angle brackets,
    // whereas g_mime_message_set_message_id below adds them to the bare id it is given.
    if (messageId) {
        setHeader(message, "Message-ID", *messageId);
        return;
    }
    const QString domain = fromAddress.section(QLatin1Char('@'), -1);
    GCharPtr id(g_mime_utils_generate_message_id(headerBytes(domain.isEmpty() ? QStringLiteral("fenro") : domain).constData()));
    g_mime_message_set_message_id(message, id.get());
}

QByteArray serialised(GMimeMessage* message)
{
    GObjectPtr<GMimeStream> sink(g_mime_stream_mem_new());
    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    g_mime_object_write_to_stream(GMIME_OBJECT(message), options, sink.get());
    g_mime_format_options_free(options);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(sink.get()));
    // The byte array belongs to the stream, so its content is copied before sink releases it.
    return QByteArray(reinterpret_cast<const char*>(bytes->data), static_cast<qsizetype>(bytes->len));
}

}  // namespace

QString headerSafe(const QString& value)
{
    QString safe = value;
    for (QChar& character : safe) {
        // Covers tab, NUL and U+007F to U+009F as well as CR and LF. Each one is replaced singly,
        // so the length stays and "A\r\nB" becomes "A", two spaces and "B". With NUL gone,
        // constData() hands GMime the whole value.
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char(' ');
    }
    return safe;
}

QByteArray buildOutgoingMessage(const DraftMessage& draft, const QString& fromAddress, BccHeader bcc)
{
    ensureGMime();
    GObjectPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    addAddresses(message.get(), GMIME_ADDRESS_TYPE_FROM, {fromAddress});
    addAddresses(message.get(), GMIME_ADDRESS_TYPE_TO, draft.to);
    addAddresses(message.get(), GMIME_ADDRESS_TYPE_CC, draft.cc);
    if (bcc == BccHeader::written)
        addAddresses(message.get(), GMIME_ADDRESS_TYPE_BCC, draft.bcc);
    // A draft with no subject gets no Subject header at all.
    if (draft.subject)
        g_mime_message_set_subject(message.get(), headerBytes(*draft.subject).constData(), "utf-8");
    stampDateAndId(message.get(), fromAddress, draft.rfcMessageId);
    if (draft.rfcInReplyTo)
        setHeader(message.get(), "In-Reply-To", *draft.rfcInReplyTo);
    if (!draft.rfcReferences.empty())
        setHeader(message.get(), "References", QStringList(draft.rfcReferences.begin(), draft.rfcReferences.end()).join(QLatin1Char(' ')));
    GObjectPtr<GMimeObject> content = contentOf(draft);
    g_mime_message_set_mime_part(message.get(), content.get());
    return serialised(message.get());
}

}  // namespace fenro
