#include "ui/inbox/inbox_list_model.h"

#include "mail/texts/shown_message_text.h"
#include "ui/inbox/short_date.h"
#include "mail/texts/day_label.h"

#include <utility>

namespace fenro {
namespace {

// Files rows under local calendar days. Rows come newest first, so most fall
// on the day of the row before; that day's span is kept and only a row
// outside it goes through the time zone, which is slow enough to dominate a
// list of tens of thousands of rows.
class DayFiler {
public:
    // The day a row is filed under; an undated row has an invalid date.
    QDate dayOf(const std::optional<QDateTime>& date)
    {
        if (!date || !date->isValid())
            return {};
        const qint64 at = date->toMSecsSinceEpoch();
        if (at >= spanStart_ && at < spanEnd_)
            return day_;
        day_ = date->toLocalTime().date();
        spanStart_ = QDateTime(day_, QTime(0, 0)).toMSecsSinceEpoch();
        spanEnd_ = QDateTime(day_.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
        return day_;
    }

private:
    QDate day_;
    qint64 spanStart_ = 0;
    qint64 spanEnd_ = 0;
};

}  // namespace

InboxListModel::InboxListModel(QObject* parent) : QAbstractListModel(parent) {}

int InboxListModel::rowCount(const QModelIndex& parent) const
{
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
        return shownSender(message);
    case SubjectRole:
        return shownSubject(message);
    case PreviewRole:
        return shownPreview(message);
    case DateRole:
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
    DayFiler filer;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        const QDate day = filer.dayOf(threads[i].latest.sentAt);
        if (!previousDay || *previousDay != day)
            rows.push_back(Row{.thread = -1, .dayLabel = dayLabel(threads[i].latest.sentAt, now), .day = day});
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
        rows.push_back(Row{.thread = static_cast<int>(threads.size())});
        threads.push_back(ThreadSummary{.latest = message, .count = 1, .hasUnread = !message.isRead});
    }
    replace(std::move(threads), std::move(rows), now);
}

bool InboxListModel::sameRow(const std::vector<ThreadSummary>& beforeThreads, const Row& before,
                             const std::vector<ThreadSummary>& afterThreads, const Row& after)
{
    if (before.thread < 0 || after.thread < 0)
        return before.thread < 0 && after.thread < 0 && before.day == after.day;
    const StoredMessage& was = beforeThreads[static_cast<std::size_t>(before.thread)].latest;
    const StoredMessage& is = afterThreads[static_cast<std::size_t>(after.thread)].latest;
    return was.remoteId == is.remoteId && was.accountId == is.accountId;
}

QList<int> InboxListModel::changedRoles(const std::vector<ThreadSummary>& beforeThreads, const Row& before,
                                        const Row& after, bool newDay) const
{
    QList<int> roles;
    if (after.thread < 0) {
        if (before.dayLabel != after.dayLabel)
            roles << LabelRole;
        return roles;
    }
    const ThreadSummary& was = beforeThreads[static_cast<std::size_t>(before.thread)];
    const ThreadSummary& is = threads_[static_cast<std::size_t>(after.thread)];
    if (was.latest.fromDisplay != is.latest.fromDisplay || was.latest.fromAddress != is.latest.fromAddress)
        roles << SenderRole;
    if (was.latest.subject != is.latest.subject)
        roles << SubjectRole;
    if (was.latest.preview != is.latest.preview)
        roles << PreviewRole;
    if (newDay || was.latest.sentAt != is.latest.sentAt)
        roles << DateRole;
    if (was.count != is.count)
        roles << CountRole;
    if (was.hasUnread != is.hasUnread)
        roles << UnreadRole;
    if (was.latest.isStarred != is.latest.isStarred)
        roles << StarredRole;
    return roles;
}

void InboxListModel::replace(std::vector<ThreadSummary> threads, std::vector<Row> rows, const QDateTime& now)
{
    const ListSplice splice = spliceBetween(rows_, rows, [&](const Row& before, const Row& after) {
        return sameRow(threads_, before, threads, after);
    });
    const int first = static_cast<int>(splice.first);
    if (splice.removed > 0) {
        beginRemoveRows({}, first, first + static_cast<int>(splice.removed) - 1);
        rows_.erase(rows_.begin() + first, rows_.begin() + first + static_cast<std::ptrdiff_t>(splice.removed));
        endRemoveRows();
    }
    // What is left are the kept rows; the new list holds them around the
    // inserted ones, with their new contents.
    if (splice.inserted > 0)
        beginInsertRows({}, first, first + static_cast<int>(splice.inserted) - 1);
    const std::vector<ThreadSummary> beforeThreads = std::exchange(threads_, std::move(threads));
    const std::vector<Row> keptRows = std::exchange(rows_, std::move(rows));
    const bool newDay = now_.date() != now.date();
    now_ = now;
    if (splice.inserted > 0)
        endInsertRows();
    announceChanges(beforeThreads, keptRows, splice, newDay);
}

void InboxListModel::announceChanges(const std::vector<ThreadSummary>& beforeThreads,
                                     const std::vector<Row>& keptRows, const ListSplice& splice, bool newDay)
{
    // `keptRows` are the first rows, then the last `kept` ones.
    const std::size_t insertedEnd = splice.first + splice.inserted;
    for (std::size_t kept = 0; kept < keptRows.size(); ++kept) {
        const std::size_t row = kept < splice.first ? kept : insertedEnd + (kept - splice.first);
        const QList<int> roles = changedRoles(beforeThreads, keptRows[kept], rows_[row], newDay);
        if (!roles.isEmpty())
            emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), roles);
    }
}

bool InboxListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && moreAvailable_ && !fetching_;
}

void InboxListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    fetching_ = true;
    emit moreRequested();
}

void InboxListModel::setMoreAvailable(bool available)
{
    moreAvailable_ = available;
    fetching_ = false;
}

void InboxListModel::setSelectedKey(const QString& key)
{
    if (selectedKey_ == key)
        return;
    const int before = rowOfKey(selectedKey_);
    selectedKey_ = key;
    for (const int row : {before, rowOfKey(key)}) {
        if (row >= 0)
            emit dataChanged(index(row), index(row), {SelectedRole});
    }
}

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
    return threads_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)].thread)].latest;
}

QString InboxListModel::keyAt(int row) const
{
    if (row < 0 || row >= rowCount() || rows_[static_cast<std::size_t>(row)].thread < 0)
        return {};
    return threads_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)].thread)].latest.key();
}

}  // namespace fenro
