/*
 * Renders one message in full for `show`, as JSON that extends the listed fields or as text to
 * read. The JSON keeps both body forms apart, whereas the text picks a single one.
 */
#include "cli/shown_message_output.h"

#include "cli/message_output.h"
#include "cli/terminal_text.h"
#include "mail/composing/draft_composer.h"
#include "parsers/json_fields.h"

namespace fenro::cli {

namespace {

using Json = nlohmann::ordered_json;

QString readableBody(const StoredBody& body)
{
    // An empty plain part counts as absent, so a message with only HTML content still shows its
    // text.
    if (body.plainText && !body.plainText->isEmpty())
        return *body.plainText;
    return body.html ? stripHtml(*body.html) : QString();
}

}  // namespace

Json shownMessageJson(const ShownMessage& shown)
{
    Json result = messageJson(shown.message);
    result["plainText"] = optionalText(shown.body.plainText);
    result["html"] = optionalText(shown.body.html);
    // Stays an empty array, not null, when there are no attachments.
    Json attachments = Json::array();
    for (const MailAttachment& attachment : shown.attachments) {
        attachments.push_back({{"id", json::text(attachment.id)},
                               {"filename", json::text(attachment.filename)},
                               {"mimeType", optionalText(attachment.mimeType)},
                               {"size", attachment.size}});
    }
    result["attachments"] = std::move(attachments);
    return result;
}

QString shownMessageText(const ShownMessage& shown)
{
    const StoredMessage& message = shown.message;
    // All four values go into one arg() call, which substitutes them in a single pass: a subject
    // containing "%3" is printed as it is.
    QString text = QStringLiteral("From: %1\nSubject: %2\nDate: %3\nKey: %4\n\n")
                       .arg(oneLine(sender(message)), oneLine(message.subject.value_or(QString())),
                            isoDate(message.sentAt), message.key());
    text += readableBody(shown.body);
    // Keeps the first attachment line from joining the body's last line. An empty body adds
    // nothing, as the headers already end in a line feed.
    if (!text.endsWith('\n'))
        text += QLatin1Char('\n');
    for (const MailAttachment& attachment : shown.attachments) {
        text += QStringLiteral("Attachment %1: %2 (%3, %4 bytes)\n")
                    .arg(attachment.id, oneLine(attachment.filename),
                         attachment.mimeType.value_or(QStringLiteral("unknown type")))
                    .arg(attachment.size);
    }
    return terminalText(text);
}

}  // namespace fenro::cli
