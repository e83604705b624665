#include "ui/folders/message_list_model.h"

#include "mail/texts/shown_message_text.h"
#include "ui/lists/list_splice.h"
#include "ui/inbox/short_date.h"

#include <utility>

namespace fenro {

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent) {}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(messages_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StoredMessage& message = at(index.row());
    switch (role) {
    case KeyRole:
        return message.key();
    case Qt::DisplayRole:
    case SubjectRole:
        return subjectText(message);
    case SenderRole:
        return senderText(message);
    case AddressRole:
        return message.fromAddress;
    case PreviewRole:
        return shownPreview(message);
    case SubtitleRole:
        return subtitleText(message);
    case DateRole:
        return shortDate(message.sentAt, QDateTime(today_(), QTime(12, 0)));
    case StarredRole:
        return message.isStarred;
    case ReadRole:
        return message.isRead;
    case AccountIdRole:
        return message.accountId;
    case RemoteIdRole:
        return message.remoteId;
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {
        {KeyRole, "key"},         {SubjectRole, "subject"},   {SenderRole, "sender"},
        {AddressRole, "address"}, {PreviewRole, "preview"},   {SubtitleRole, "subtitle"},
        {DateRole, "date"},       {StarredRole, "starred"},   {ReadRole, "read"},
        {AccountIdRole, "accountId"}, {RemoteIdRole, "remoteId"},
    };
}

void MessageListModel::setMessages(std::vector<StoredMessage> messages)
{
    const auto sameMessage = [](const StoredMessage& before, const StoredMessage& after) {
        return before.remoteId == after.remoteId && before.accountId == after.accountId;
    };
    const ListSplice splice = spliceBetween(messages_, messages, sameMessage);
    const int first = static_cast<int>(splice.first);
    if (splice.removed > 0) {
        beginRemoveRows({}, first, first + static_cast<int>(splice.removed) - 1);
        messages_.erase(messages_.begin() + first, messages_.begin() + first + static_cast<std::ptrdiff_t>(splice.removed));
        endRemoveRows();
    }
    if (splice.inserted > 0)
        beginInsertRows({}, first, first + static_cast<int>(splice.inserted) - 1);
    const std::vector<StoredMessage> kept = std::exchange(messages_, std::move(messages));
    if (splice.inserted > 0)
        endInsertRows();
    const std::size_t insertedEnd = splice.first + splice.inserted;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const std::size_t row = i < splice.first ? i : insertedEnd + (i - splice.first);
        const QList<int> roles = changedRoles(kept[i], messages_[row]);
        if (!roles.isEmpty())
            emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), roles);
    }
    if (splice.removed != splice.inserted)
        emit countChanged();
}

QList<int> MessageListModel::changedRoles(const StoredMessage& before, const StoredMessage& after) const
{
    QList<int> roles;
    if (before.subject != after.subject)
        roles << SubjectRole;
    if (before.fromDisplay != after.fromDisplay || before.fromAddress != after.fromAddress)
        roles << SenderRole << AddressRole;
    if (before.preview != after.preview)
        roles << PreviewRole;
    if (!roles.isEmpty())
        roles << SubtitleRole;
    if (before.sentAt != after.sentAt)
        roles << DateRole;
    if (before.isStarred != after.isStarred)
        roles << StarredRole;
    if (before.isRead != after.isRead)
        roles << ReadRole;
    return roles;
}

std::optional<StoredMessage> MessageListModel::find(const QString& key) const
{
    for (const StoredMessage& message : messages_) {
        if (message.key() == key)
            return message;
    }
    return std::nullopt;
}

QString MessageListModel::subjectText(const StoredMessage& message)
{
    return shownSubject(message);
}

QString MessageListModel::senderText(const StoredMessage& message)
{
    return shownSender(message);
}

QString MessageListModel::subtitleText(const StoredMessage& message)
{
    const QString sender = senderText(message);
    const QString preview = shownPreview(message);
    if (preview.isEmpty())
        return sender;
    return sender + QStringLiteral(" · ") + preview;
}

}  // namespace fenro
