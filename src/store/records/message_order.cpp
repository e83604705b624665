/*
 * Sorts messages by send time, with one sort helper fed by two keys that differ in the value given
 * to a missing date.
 */
#include "store/records/message_order.h"

#include <QDateTime>

#include <algorithm>

namespace fenro::messageOrder {
namespace {

qint64 yearZeroMillis()
{
    // Qt counts years without a year 0: year -1 is the astronomical year 0.
    static const qint64 millis = QDateTime(QDate(-1, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    return millis;
}

template <typename Key, typename Compare>
void sortBy(std::vector<StoredMessage>& messages, Key key, Compare compare)
{
    // A stable sort keeps messages with equal keys, undated ones among them, in the order they
    // came in.
    std::stable_sort(messages.begin(), messages.end(),
                     [&](const StoredMessage& a, const StoredMessage& b) { return compare(key(a), key(b)); });
}

}  // namespace

qint64 yearZeroKey(const StoredMessage& message)
{
    return message.sentAt ? message.sentAt->toMSecsSinceEpoch() : yearZeroMillis();
}

qint64 epochKey(const StoredMessage& message)
{
    // With 0, an undated message sorts ahead of one dated mid-1969, whose milliseconds are
    // negative, when the newest come first.
    return message.sentAt ? message.sentAt->toMSecsSinceEpoch() : 0;
}

void newestFirst(std::vector<StoredMessage>& messages)
{
    sortBy(messages, yearZeroKey, std::greater<>());
}

void newestFirstByEpoch(std::vector<StoredMessage>& messages)
{
    sortBy(messages, epochKey, std::greater<>());
}

void oldestFirst(std::vector<StoredMessage>& messages)
{
    sortBy(messages, yearZeroKey, std::less<>());
}

}  // namespace fenro::messageOrder
