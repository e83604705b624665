#include "ui/reader/thread_section_model.h"

#include "mail/texts/shown_message_text.h"
#include "ui/inbox/short_date.h"
#include "mail/attachments/attachment_file_name.h"
#include "ui/reader/attachment_size.h"

#include <QVariantMap>

namespace fenro {
namespace {

QVariantList attachmentChips(const ThreadSection& section)
{
    QVariantList chips;
    for (const MailAttachment& attachment : section.attachments) {
        chips.append(QVariantMap{{QStringLiteral("id"), attachment.id},
                                 {QStringLiteral("name"), readableAttachmentName(attachment.filename)},
                                 {QStringLiteral("size"), attachmentSizeText(attachment.size)},
                                 {QStringLiteral("opening"), section.opening.contains(attachment.id)}});
    }
    return chips;
}

}  // namespace

ThreadSectionModel::ThreadSectionModel(QObject* parent) : QAbstractListModel(parent) {}

int ThreadSectionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(sections_.size());
}

QHash<int, QByteArray> ThreadSectionModel::roleNames() const
{
    return {{KeyRole, "key"},           {SenderRole, "sender"},         {AddressRole, "address"},
            {PreviewRole, "preview"},   {DateRole, "date"},             {ExpandedRole, "expanded"},
            {BodyLoadingRole, "bodyLoading"}, {BodyRichRole, "bodyRich"}, {BodyTextRole, "bodyText"},
            {BodyShortenedRole, "bodyShortened"}, {BodyPiecesRole, "bodyPieces"},
            {AttachmentsRole, "attachments"}, {InTrashRole, "inTrash"}};
}

QVariant ThreadSectionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !contains(index.row()))
        return {};
    const ThreadSection& section = at(index.row());
    const StoredMessage& message = section.message;
    switch (role) {
    case KeyRole:
        return message.key();
    case SenderRole:
        return shownSender(message);
    case AddressRole:
        return message.fromAddress;
    case PreviewRole:
        return shownPreview(message);
    case DateRole:
        return shortDate(message.sentAt, now_);
    case ExpandedRole:
        return section.expanded;
    case BodyLoadingRole:
        return section.bodyRequested && !section.body;
    case BodyRichRole:
        return section.body && section.body->rich;
    case BodyTextRole:
        return section.body ? section.body->text : QString();
    case BodyShortenedRole:
        return section.body && section.body->shortened() && section.wholePieces.isEmpty();
    case BodyPiecesRole:
        return section.wholePieces;
    case AttachmentsRole:
        return attachmentChips(section);
    case InTrashRole:
        return section.inTrash;
    default:
        return {};
    }
}

void ThreadSectionModel::reset(std::vector<ThreadSection> sections, const QDateTime& now)
{
    beginResetModel();
    sections_ = std::move(sections);
    now_ = now;
    endResetModel();
}

void ThreadSectionModel::update(int row, const std::function<void(ThreadSection&)>& change)
{
    if (!contains(row))
        return;
    change(sections_[static_cast<std::size_t>(row)]);
    emit dataChanged(index(row), index(row));
}

int ThreadSectionModel::rowOfKey(const QString& key) const
{
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i].message.key() == key)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace fenro
