/*
 * Presents the messages of a conversation to QML as rows, through a table that pairs each role
 * with a function computing its value from a ThreadSection. Values are derived when read, so a
 * section stores only its state, such as the loaded body and the attachments being opened. Dates
 * in the short form are relative to now_, which reset sets together with the rows.
 */
#include "ui/reader/thread_section_model.h"

#include "mail/texts/header_lines.h"
#include "mail/texts/shown_message_text.h"
#include "ui/inbox/short_date.h"
#include "mail/attachments/attachment_file_name.h"
#include "ui/reader/attachment_size.h"

#include <QLocale>
#include <QVariantMap>

namespace fenro {
namespace {

QVariantList attachmentChips(const ThreadSection& section)
{
    QVariantList chips;
    for (const MailAttachment& attachment : section.attachments) {
        // "opening" is looked up by attachment id in the section's set, so a change to that set
        // alters the chips although the attachments themselves stay the same.
        chips.append(QVariantMap{{QStringLiteral("id"), attachment.id},
                                 {QStringLiteral("name"), readableAttachmentName(attachment.filename)},
                                 {QStringLiteral("size"), attachmentSizeText(attachment.size)},
                                 {QStringLiteral("opening"), section.opening.contains(attachment.id)}});
    }
    return chips;
}

QString fullDate(const std::optional<QDateTime>& sentAt)
{
    // A message without a sending time gives an empty string. Otherwise the time is converted to
    // the local zone before it is formatted.
    return sentAt ? QLocale().toString(sentAt->toLocalTime(), QLocale::LongFormat) : QString();
}

}  // namespace

// The table is built for the base class, before now_ is constructed, so sectionRoles may capture
// `this` but must not read now_ while building.
ThreadSectionModel::ThreadSectionModel(QObject* parent) : RowListModel(sectionRoles(), parent) {}

RoleTable<ThreadSection> ThreadSectionModel::sectionRoles()
{
    using S = ThreadSection;
    // Loading means requested but not yet there: a section whose body nobody asked for reports
    // neither loading nor text. The date function reads now_ at each call, so it follows the value
    // last given to reset.
    return {
        {KeyRole, "key", [](const S& section) { return section.message.key(); }},
        {SenderRole, "sender", [](const S& section) { return headerSender(section.message); }},
        {AddressRole, "address", [](const S& section) { return section.message.fromAddress; }},
        {PreviewRole, "preview", [](const S& section) { return shownPreview(section.message); }},
        {DateRole, "date", [this](const S& section) { return shortDate(section.message.sentAt, now_); }},
        {ExpandedRole, "expanded", [](const S& section) { return section.expanded; }},
        {BodyLoadingRole, "bodyLoading", [](const S& section) { return section.bodyRequested && !section.body; }},
        {BodyRichRole, "bodyRich", [](const S& section) { return section.body && section.body->rich; }},
        {BodyTextRole, "bodyText", [](const S& section) { return section.body ? section.body->text : QString(); }},
        {BodyShortenedRole, "bodyShortened",
         [](const S& section) {
             // Turns false as soon as the pieces are filled in, although the body itself still
             // holds the shortened text.
             return section.body && section.body->shortened() && section.wholePieces.isEmpty();
         }},
        {BodyPiecesRole, "bodyPieces", [](const S& section) { return section.wholePieces; }},
        {AttachmentsRole, "attachments", [](const S& section) { return attachmentChips(section); }},
        {InTrashRole, "inTrash", [](const S& section) { return section.inTrash; }},
        {DetailsRole, "details", [](const S& section) { return headerDetails(section.message); }},
        {FullDateRole, "fullDate", [](const S& section) { return fullDate(section.message.sentAt); }},
    };
}

void ThreadSectionModel::reset(std::vector<ThreadSection> sections, const QDateTime& now)
{
    // Set before the rows are replaced, as views may ask for the new rows' dates during
    // replaceAll.
    now_ = now;
    replaceAll(std::move(sections));
}

int ThreadSectionModel::rowOfKey(const QString& key) const
{
    // A linear search by the message's key; the first match wins.
    for (int row = 0; row < size(); ++row) {
        if (at(row).message.key() == key)
            return row;
    }
    return -1;
}

}  // namespace fenro
