/*
 * Tracks the current row and the checked rows of a list by key, so both survive reordering. follow
 * takes in each new list and repairs both. Afterwards the current key is either empty or listed,
 * and the other methods rely on that when they look up its index.
 */
#include "ui/inbox/inbox_cursor.h"

#include <algorithm>
#include <utility>

namespace fenro {

void InboxCursor::follow(const QStringList& keys)
{
    const QStringList before = std::exchange(keys_, keys);
    // Keys that left the list are unchecked, so an action cannot reach a row no longer listed.
    checked_.removeIf([this](const QString& key) { return !keys_.contains(key); });
    if (current_.isEmpty() || keys_.contains(current_))
        return;
    current_ = successor(before);
}

QString InboxCursor::successor(const QStringList& before) const
{
    // The first row below the current one that is still listed, else the
    // nearest one above it: two changes read at once still land right.
    const auto at = static_cast<int>(before.indexOf(current_));
    // With A B C D before, B current and A D now, C is passed over and D becomes current. With
    // only A left, the second loop finds A.
    for (int i = at + 1; i < before.size(); ++i) {
        if (keys_.contains(before[i]))
            return before[i];
    }
    for (int i = at - 1; i >= 0; --i) {
        if (keys_.contains(before[i]))
            return before[i];
    }
    // None of the old rows survived, so the new list starts at its top.
    return keys_.isEmpty() ? QString() : keys_.front();
}

QStringList InboxCursor::checked() const
{
    QStringList inOrder;
    // Walking keys_ gives list order, whereas checked_ holds the order of checking.
    for (const QString& key : keys_) {
        if (checked_.contains(key))
            inOrder.append(key);
    }
    return inOrder;
}

QStringList InboxCursor::targets() const
{
    if (!checked_.isEmpty())
        return checked();
    return current_.isEmpty() ? QStringList() : QStringList{current_};
}

void InboxCursor::setCurrent(const QString& key)
{
    if (keys_.contains(key))
        current_ = key;
}

void InboxCursor::move(int by)
{
    if (keys_.isEmpty())
        return;
    const auto index = static_cast<int>(keys_.indexOf(current_));
    // Without a current row any move lands on the first one; otherwise the ends stop it, so moving
    // by 5 from index 1 of 3 rows gives 2.
    const int target = index < 0 ? 0 : std::clamp(index + by, 0, static_cast<int>(keys_.size()) - 1);
    setCurrent(keys_[target]);
}

void InboxCursor::extend(int by)
{
    // The starting row is checked as well as the one reached, but rows skipped by a larger step
    // are not.
    if (!current_.isEmpty() && !checked_.contains(current_))
        checked_.append(current_);
    move(by);
    if (!current_.isEmpty() && !checked_.contains(current_))
        checked_.append(current_);
}

void InboxCursor::toggleChecked()
{
    if (current_.isEmpty())
        return;
    if (!checked_.removeOne(current_))
        checked_.append(current_);
}

void InboxCursor::checkThrough(const QString& key)
{
    const auto to = static_cast<int>(keys_.indexOf(key));
    if (to < 0)
        return;
    // The range works in both directions: from index 4 to index 2 it checks 2, 3 and 4. Without a
    // current row it is the clicked row alone.
    const auto from = current_.isEmpty() ? to : static_cast<int>(keys_.indexOf(current_));
    for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
        if (!checked_.contains(keys_[i]))
            checked_.append(keys_[i]);
    }
    setCurrent(key);
}

void InboxCursor::clearChecked()
{
    checked_.clear();
}

}  // namespace fenro
