/*
 * Maps stored messages to the roles a list row shows. New messages are matched with the old rows
 * by identity, and the table's comparisons then decide which roles of a surviving row are
 * announced as changed.
 */
#include "ui/folders/message_list_model.h"

#include "mail/texts/shown_message_text.h"
#include "ui/inbox/short_date.h"

namespace fenro {

MessageListModel::MessageListModel(QObject* parent) : RowListModel(messageRoles(), parent) {}

RoleTable<StoredMessage> MessageListModel::messageRoles()
{
    using M = StoredMessage;
    // Shared by the sender and address roles, since the sender text can come from either field.
    const auto senderDiffers = differIn<M>(&M::fromDisplay, &M::fromAddress);
    // Each entry gives the role, its name, its getter and the test for a change. The test has to
    // name every field the getter reads, or a row that stays would keep showing old text. The ids
    // never differ because rows are matched by them. The date getter calls today_ on each read, so
    // a function given to setToday counts from the next read on.
    return {
        {KeyRole, "key", [](const M& m) { return m.key(); }, neverDiffers<M>},
        {Qt::DisplayRole, "display", [](const M& m) { return subjectText(m); }, differIn<M>(&M::subject)},
        {SubjectRole, "subject", [](const M& m) { return subjectText(m); }, differIn<M>(&M::subject)},
        {SenderRole, "sender", [](const M& m) { return senderText(m); }, senderDiffers},
        {AddressRole, "address", [](const M& m) { return m.fromAddress; }, senderDiffers},
        {PreviewRole, "preview", [](const M& m) { return shownPreview(m); }, differIn<M>(&M::preview)},
        {SubtitleRole, "subtitle", [](const M& m) { return subtitleText(m); },
         differIn<M>(&M::fromDisplay, &M::fromAddress, &M::preview)},
        {DateRole, "date", [this](const M& m) { return shortDate(m.sentAt, QDateTime(today_(), QTime(12, 0))); },
         differIn<M>(&M::sentAt)},
        {StarredRole, "starred", [](const M& m) { return m.isStarred; }, differIn<M>(&M::isStarred)},
        {ReadRole, "read", [](const M& m) { return m.isRead; }, differIn<M>(&M::isRead)},
        {AccountIdRole, "accountId", [](const M& m) { return m.accountId; }, neverDiffers<M>},
        {RemoteIdRole, "remoteId", [](const M& m) { return m.remoteId; }, neverDiffers<M>},
    };
}

void MessageListModel::setMessages(std::vector<StoredMessage> messages)
{
    // Both ids are needed for a match. A message whose star alone changed is thus the same row
    // with a changed role, not a removal and an insertion.
    show(std::move(messages), [](const StoredMessage& before, const StoredMessage& after) {
        return before.remoteId == after.remoteId && before.accountId == after.accountId;
    });
}

std::optional<StoredMessage> MessageListModel::find(const QString& key) const
{
    // The result is a copy, so it stays valid when setMessages replaces the rows during work
    // started with it.
    for (const StoredMessage& message : rows()) {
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
