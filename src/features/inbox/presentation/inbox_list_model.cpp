#include "features/inbox/presentation/inbox_list_model.h"

#include "features/inbox/domain/short_date.h"
#include "features/mail/domain/day_label.h"

namespace fenro {
namespace {

// The calendar day a row is filed under; an undated row has an invalid date.
QDate dayOf(const std::optional<QDateTime>& date)
{
    return date && date->isValid() ? date->toLocalTime().date() : QDate();
}

}  // namespace

InboxListModel::InboxListModel(QObject* parent) : QAbstractListModel(parent) {}

int InboxListModel::rowCount(const QModelIndex& parent) const
{
    // Qt asks a flat list to report no children for a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QHash<int, QByteArray> InboxListModel::roleNames() const
{
    return {{KindRole, "kind"},       {LabelRole, "label"},   {KeyRole, "key"},         {SenderRole, "sender"},
            {SubjectRole, "subject"}, {PreviewRole, "preview"}, {DateRole, "date"},     {CountRole, "count"},
            {UnreadRole, "unread"},   {StarredRole, "starred"}, {SelectedRole, "selected"}};
}

QVariant InboxListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    // Headers answer two roles; the others get an invalid QVariant, so a delegate has to check
    // "kind" first.
    if (row.thread < 0) {
        if (role == KindRole)
            return QStringLiteral("day");
        return role == LabelRole ? QVariant(row.dayLabel.toUpper()) : QVariant();
    }
    const ThreadSummary& thread = threads_[static_cast<std::size_t>(row.thread)];
    const StoredMessage& message = thread.latest;
    switch (role) {
    case KindRole:
        return QStringLiteral("message");
    case KeyRole:
        return message.key();
    case SenderRole:
        return message.fromDisplay.value_or(message.fromAddress);
    case SubjectRole:
        return message.subject.value_or(QStringLiteral("(no subject)"));
    case PreviewRole:
        return message.preview.value_or(QString());
    case DateRole:
        // now_ is the time of the last update, not the running clock, so all rows agree on what
        // today is.
        return shortDate(message.sentAt, now_);
    case CountRole:
        return thread.count;
    case UnreadRole:
        return thread.hasUnread;
    case StarredRole:
        return message.isStarred;
    case SelectedRole:
        return !selectedKey_.isEmpty() && message.key() == selectedKey_;
    default:
        return {};
    }
}

void InboxListModel::showThreads(std::vector<ThreadSummary> threads, const QDateTime& now)
{
    std::vector<Row> rows;
    rows.reserve(threads.size() + 8);
    std::optional<QDate> previousDay;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        const QDate day = dayOf(threads[i].latest.sentAt);
        if (!previousDay || *previousDay != day)
            rows.push_back(Row{.thread = -1, .dayLabel = dayLabel(threads[i].latest.sentAt, now)});
        previousDay = day;
        rows.push_back(Row{.thread = static_cast<int>(i)});
    }
    replace(std::move(threads), std::move(rows), now);
}

void InboxListModel::showSearchResults(const std::vector<StoredMessage>& messages, const QDateTime& now)
{
    std::vector<ThreadSummary> threads;
    std::vector<Row> rows;
    threads.reserve(messages.size());
    rows.reserve(messages.size());
    for (const StoredMessage& message : messages) {
        // The index is taken before the push below, so it names the summary about to be added.
        // Results get no day headers, and each message stands as a thread of one.
        rows.push_back(Row{.thread = static_cast<int>(threads.size())});
        threads.push_back(ThreadSummary{.latest = message, .count = 1, .hasUnread = !message.isRead});
    }
    replace(std::move(threads), std::move(rows), now);
}

void InboxListModel::replace(std::vector<ThreadSummary> threads, std::vector<Row> rows, const QDateTime& now)
{
    beginResetModel();
    threads_ = std::move(threads);
    rows_ = std::move(rows);
    now_ = now;
    endResetModel();
}

void InboxListModel::setSelectedKey(const QString& key)
{
    if (selectedKey_ == key)
        return;
    const int before = rowOfKey(selectedKey_);
    selectedKey_ = key;
    // Just the row that loses the selection and the one that gains it are repainted; -1 stands for
    // no key or a key not in the list. Such a key is still stored, so its row shows as selected if
    // it appears later.
    for (const int row : {before, rowOfKey(key)}) {
        if (row >= 0)
            emit dataChanged(index(row), index(row), {SelectedRole});
    }
}

// Searches from the top and matches the latest message of each thread, so the key of an older
// message in a thread gives -1.
int InboxListModel::rowOfKey(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].thread >= 0 && threads_[static_cast<std::size_t>(rows_[i].thread)].latest.key() == key)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<StoredMessage> InboxListModel::messageWithKey(const QString& key) const
{
    const int row = rowOfKey(key);
    if (row < 0)
        return std::nullopt;
    // rowOfKey skips headers, so thread is a valid index here.
    return threads_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)].thread)].latest;
}

QString InboxListModel::keyAt(int row) const
{
    // Headers and rows out of range give an empty key, which setSelectedKey treats as no
    // selection.
    if (row < 0 || row >= rowCount() || rows_[static_cast<std::size_t>(row)].thread < 0)
        return {};
    return threads_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)].thread)].latest.key();
}

}  // namespace fenro
