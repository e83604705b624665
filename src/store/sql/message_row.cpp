/*
 * Turns rows of a message listing into StoredMessage records, and converts dates and address lists
 * to and from their column form. Reading goes by column position, so the select list and the
 * indexes here must change together.
 */
#include "store/sql/message_row.h"

#include "core/db/sqlite_connection.h"

namespace fenro::messageRow {

// The statement must already stand on a row, as this does not step it. Indexes 0 to 14 follow
// `columns`; a query may append more, which start at columnCount.
Row read(const SqliteStatement& statement)
{
    // Kept optional so that NULL stays apart from 0, which is a real time, the epoch itself.
    const auto sentAt = statement.optionalInteger(8);
    return Row{
        .rowid = statement.integer(0),
        .message = StoredMessage{
            .accountId = statement.text(1),
            .remoteId = statement.text(2),
            .threadId = statement.optionalText(3),
            .fromAddress = statement.text(4),
            .fromDisplay = statement.optionalText(5),
            .subject = statement.optionalText(6),
            .preview = statement.optionalText(7),
            .sentAt = sentAt ? std::optional<QDateTime>(fromSeconds(*sentAt)) : std::nullopt,
            .isRead = statement.integer(9) != 0,
            .isStarred = statement.integer(10) != 0,
            .rfcMessageId = statement.optionalText(11),
            .screeningState = statement.optionalText(12).value_or(vocabulary::screening::pending),
            .to = addressesOf(statement.optionalText(13)),
            .cc = addressesOf(statement.optionalText(14)),
        }};
}

// Steps the statement to its end, so parameters must be bound beforehand; row ids are dropped.
std::vector<StoredMessage> readAll(SqliteStatement& statement)
{
    std::vector<StoredMessage> messages;
    while (statement.step())
        messages.push_back(read(statement).message);
    return messages;
}

// Milliseconds are lost: a time ending in 10.900 seconds is stored as 10.
std::optional<std::int64_t> toSeconds(const std::optional<QDateTime>& dateTime)
{
    return dateTime ? std::optional<std::int64_t>(dateTime->toSecsSinceEpoch()) : std::nullopt;
}

QDateTime fromSeconds(std::int64_t seconds)
{
    // UTC: comparing and sorting local times converts each one through the
    // time zone, which costs more than the rest of grouping an inbox.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

std::optional<QString> addressLines(const std::vector<QString>& addresses)
{
    // An empty list becomes nullopt, which addressesOf turns back into an empty list.
    if (addresses.empty())
        return std::nullopt;
    return QStringList(addresses.begin(), addresses.end()).join(QLatin1Char('\n'));
}

std::vector<QString> addressesOf(const std::optional<QString>& lines)
{
    if (!lines)
        return {};
    // Skipping empty parts makes an empty string give no addresses instead of one blank one.
    const QStringList split = lines->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return {split.begin(), split.end()};
}

}  // namespace fenro::messageRow
