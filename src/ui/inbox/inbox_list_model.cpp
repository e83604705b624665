/*
 * Turns conversations or search results into the rows of a list view and keeps those rows in step
 * with later lists. Both ways in build fresh rows and pass them to one replacing step, which
 * matches them with the rows shown by the identity of their latest message. Rows hold plain
 * pointers into the conversations the model owns, so the two are exchanged together and in a fixed
 * order. Selection and paging run beside this, on a key and two flags.
 */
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
        // An undated row leaves the kept day alone, so the next dated row can still use it.
        if (!date || !date->isValid())
            return {};
        const qint64 at = date->toMSecsSinceEpoch();
        if (at >= spanStart_ && at < spanEnd_)
            return day_;
        day_ = date->toLocalTime().date();
        spanStart_ = QDateTime(day_, QTime(0, 0)).toMSecsSinceEpoch();
        // The end is the next day's midnight, not 24 hours added, so a day of 23 or 25 hours at a
        // clock change keeps its true span.
        spanEnd_ = QDateTime(day_.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
        return day_;
    }

private:
    QDate day_;
    // With start and end equal no time falls inside, so the first dated row sets the span.
    qint64 spanStart_ = 0;
    qint64 spanEnd_ = 0;
};

}  // namespace

InboxListModel::InboxListModel(QObject* parent) : RowListModel(inboxRoles(), parent) {}

RoleTable<InboxRow> InboxListModel::inboxRoles()
{
    using R = InboxRow;
    // A kept row stays a separator or a conversation, so only one of the two
    // kinds of values is read from it.
    const auto of = [](const R& row) -> const StoredMessage& { return row.thread->latest; };
    // Lets a separator answer with an empty value, where reading would follow its null pointer.
    const auto inThread = [](auto read) {
        return [read](const R& row) { return row.thread ? QVariant(read(*row.thread)) : QVariant(); };
    };
    const auto threadDiffers = [](auto differs) {
        return [differs](const R& before, const R& after) {
            return before.thread && after.thread && differs(*before.thread, *after.thread);
        };
    };
    // True when at least one of the named fields of the latest message changed. A role whose text
    // comes to depend on another field has to name it here, or kept rows go on showing the old
    // text.
    const auto latestDiffers = [threadDiffers](auto... fields) {
        return threadDiffers([fields...](const ThreadSummary& before, const ThreadSummary& after) {
            return ((before.latest.*fields != after.latest.*fields) || ...);
        });
    };
    // Each entry ends with the test for whether a kept row's value changed. Kind and key need
    // none, as replace() keeps a row only for the same kind and message; the selection is
    // announced by setSelectedKey() instead.
    return {
        {KindRole, "kind", [](const R& row) { return row.thread ? QStringLiteral("message") : QStringLiteral("day"); },
         neverDiffers<R>},
        {LabelRole, "label", [](const R& row) { return row.thread ? QVariant() : QVariant(row.dayLabel.toUpper()); },
         differIn<R>(&R::dayLabel)},
        {KeyRole, "key", inThread([](const ThreadSummary& t) { return t.latest.key(); }), neverDiffers<R>},
        {SenderRole, "sender",
         inThread([](const ThreadSummary& t) { return shownSender(t.latest); }),
         latestDiffers(&StoredMessage::fromDisplay, &StoredMessage::fromAddress)},
        {SubjectRole, "subject",
         inThread([](const ThreadSummary& t) { return shownSubject(t.latest); }),
         latestDiffers(&StoredMessage::subject)},
        {PreviewRole, "preview", inThread([](const ThreadSummary& t) { return shownPreview(t.latest); }),
         latestDiffers(&StoredMessage::preview)},
        {DateRole, "date", inThread([this](const ThreadSummary& t) { return shortDate(t.latest.sentAt, now_); }),
         [this, sentAtDiffers = latestDiffers(&StoredMessage::sentAt)](const R& before, const R& after) {
             // The short date depends on today as well, so a new day refreshes it even where the
             // message is the same.
             return after.thread && (newDay_ || sentAtDiffers(before, after));
         }},
        {CountRole, "count", inThread([](const ThreadSummary& t) { return t.count; }),
         threadDiffers([](const ThreadSummary& before, const ThreadSummary& after) { return before.count != after.count; })},
        {UnreadRole, "unread", inThread([](const ThreadSummary& t) { return t.hasUnread; }),
         threadDiffers([](const ThreadSummary& before, const ThreadSummary& after) {
             return before.hasUnread != after.hasUnread;
         })},
        {StarredRole, "starred", inThread([](const ThreadSummary& t) { return t.latest.isStarred; }),
         latestDiffers(&StoredMessage::isStarred)},
        {SelectedRole, "selected",
         [this, of](const R& row) { return row.thread && !selectedKey_.isEmpty() && of(row).key() == selectedKey_; },
         neverDiffers<R>},
    };
}

void InboxListModel::showThreads(std::vector<ThreadSummary> threads, const QDateTime& now)
{
    std::vector<InboxRow> rows;
    rows.reserve(threads.size() + 8);
    // Empty only before the first row, which differs from the invalid date of an undated row: a
    // list that opens with undated mail still gets a separator.
    std::optional<QDate> previousDay;
    DayFiler filer;
    for (const ThreadSummary& thread : threads) {
        const QDate day = filer.dayOf(thread.latest.sentAt);
        if (!previousDay || *previousDay != day)
            rows.push_back(InboxRow{.dayLabel = dayLabel(thread.latest.sentAt, now), .day = day});
        previousDay = day;
        // The row points into the buffer of `threads`, which is moved on below; growing or copying
        // the vector after this would break the pointers.
        rows.push_back(InboxRow{.thread = &thread});
    }
    replace(std::move(threads), std::move(rows), now);
}

void InboxListModel::showSearchResults(const std::vector<StoredMessage>& messages, const QDateTime& now)
{
    std::vector<ThreadSummary> threads;
    threads.reserve(messages.size());
    for (const StoredMessage& message : messages)
        threads.push_back(ThreadSummary{.latest = message, .count = 1, .hasUnread = !message.isRead});
    std::vector<InboxRow> rows;
    rows.reserve(threads.size());
    // A second loop, so that no pointer is taken while `threads` is still being filled.
    for (const ThreadSummary& thread : threads)
        rows.push_back(InboxRow{.thread = &thread});
    replace(std::move(threads), std::move(rows), now);
}

void InboxListModel::replace(std::vector<ThreadSummary> threads, std::vector<InboxRow> rows, const QDateTime& now)
{
    // Has to be read before now_ is overwritten. The date roles look at it while show() runs.
    newDay_ = now_.date() != now.date();
    now_ = now;
    // The rows shown point into the old conversations until the new rows are in.
    // Moving the vector keeps its elements where they are, so the new rows' pointers hold.
    const std::vector<ThreadSummary> shown = std::exchange(threads_, std::move(threads));
    // Decides which rows stay. A conversation with a newer latest message counts as another row.
    // Separators match by day and not by label, so one whose label changes overnight stays and
    // only its text is updated.
    show(std::move(rows), [](const InboxRow& before, const InboxRow& after) {
        if (!before.thread || !after.thread)
            return !before.thread && !after.thread && before.day == after.day;
        const StoredMessage& was = before.thread->latest;
        const StoredMessage& is = after.thread->latest;
        return was.remoteId == is.remoteId && was.accountId == is.accountId;
    });
    newDay_ = false;
}

bool InboxListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && moreAvailable_ && !fetching_;
}

void InboxListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Set before the signal, so that a slot answering at once through setMoreAvailable() is not
    // overruled afterwards.
    fetching_ = true;
    emit moreRequested();
}

// Ends the page being fetched. Until it is called fetchMore() does nothing, so it is needed after
// a load that failed or brought no rows too.
void InboxListModel::setMoreAvailable(bool available)
{
    moreAvailable_ = available;
    fetching_ = false;
}

void InboxListModel::setSelectedKey(const QString& key)
{
    if (selectedKey_ == key)
        return;
    // Looked up while the old key is still known, since both the row losing the selection and the
    // one gaining it must be announced.
    const int before = rowOfKey(selectedKey_);
    selectedKey_ = key;
    for (const int row : {before, rowOfKey(key)})
        announce(row, {SelectedRole});
}

// Walks the rows from the top and compares keys, so the cost grows with the list. Separators are
// passed over.
int InboxListModel::rowOfKey(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    for (int row = 0; row < size(); ++row) {
        if (at(row).thread && at(row).thread->latest.key() == key)
            return row;
    }
    return -1;
}

std::optional<StoredMessage> InboxListModel::messageWithKey(const QString& key) const
{
    const int row = rowOfKey(key);
    if (row < 0)
        return std::nullopt;
    return at(row).thread->latest;
}

QString InboxListModel::keyAt(int row) const
{
    if (!contains(row) || !at(row).thread)
        return {};
    return at(row).thread->latest.key();
}

}  // namespace fenro
