/*
 * Presents stored messages to item views and QML. data answers each role with a field of the
 * message or with a display text, and roleNames gives the names by which delegates reach those
 * roles. The text helpers hold the fallbacks for absent fields, and setMessages replaces the whole
 * list at once through a model reset.
 */
#include "features/mail/presentation/message_list_model.h"

#include "features/inbox/domain/short_date.h"

namespace fenro {

MessageListModel::MessageListModel(QObject* parent) : QAbstractListModel(parent) {}

int MessageListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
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
        return message.preview.value_or(QString());
    case SubtitleRole:
        return subtitleText(message);
    case DateRole:
        // Only the day is taken from today_; with noon as a fixed time, the reference passed on
        // does not shift with the hour.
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
    // Has to be compared before messages_ is overwritten. A new list of the same length resets the
    // model without emitting countChanged.
    const bool countChanges = messages.size() != messages_.size();
    beginResetModel();
    messages_ = std::move(messages);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

// Scans from the top and returns a copy of the first match, which stays valid after the next
// setMessages.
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
    // The placeholder covers only a missing subject; one that is present but empty is returned as
    // it is.
    return message.subject.value_or(QStringLiteral("(no subject)"));
}

QString MessageListModel::senderText(const StoredMessage& message)
{
    return message.fromDisplay.value_or(message.fromAddress);
}

QString MessageListModel::subtitleText(const StoredMessage& message)
{
    const QString sender = senderText(message);
    // Missing and empty previews are treated alike so that no separator is left dangling: "Ann"
    // with "Hi" gives "Ann · Hi", without a preview just "Ann".
    if (!message.preview || message.preview->isEmpty())
        return sender;
    return sender + QStringLiteral(" · ") + *message.preview;
}

}  // namespace fenro
