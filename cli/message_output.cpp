/*
 * Turns stored messages into the two forms the commands print: ordered JSON objects and
 * tab-separated lines. Both draw on the same small field helpers, so sender and date rules stay
 * alike between listings and `show`. Text output is flattened per value first and passed through
 * terminalText last, while JSON gets its remaining control characters escaped after it is dumped.
 */
#include "cli/message_output.h"

#include "cli/terminal_text.h"

#include "parsers/json_fields.h"

#include <QRegularExpression>

namespace fenro::cli {

using Json = nlohmann::ordered_json;

Json optionalText(const std::optional<QString>& value)
{
    return value ? Json(json::text(*value)) : Json(nullptr);
}

QString sender(const StoredMessage& message)
{
    // An empty display name counts as missing, which avoids printing " <address>" with nothing
    // before it.
    if (message.fromDisplay && !message.fromDisplay->isEmpty())
        return *message.fromDisplay + QStringLiteral(" <") + message.fromAddress + QLatin1Char('>');
    return message.fromAddress;
}

QString isoDate(const std::optional<QDateTime>& date)
{
    // Qt::ISODate writes no offset for a local time, so the date is first pinned to its own
    // offset: 10:00 local at two hours ahead of UTC ends in "10:00:00+02:00".
    return date && date->isValid() ? date->toOffsetFromUtc(date->offsetFromUtc()).toString(Qt::ISODate) : QString();
}

QString oneLine(const QString& value)
{
    // A whole run becomes one space, so "a\r\n\tb" gives "a b" and a value can't add a column or a
    // row.
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]+"));
    return QString(value).replace(breaks, QStringLiteral(" "));
}

namespace {

QString flags(const StoredMessage& message)
{
    QStringList marks;
    if (!message.isRead)
        marks << QStringLiteral("unread");
    if (message.isStarred)
        marks << QStringLiteral("starred");
    // Accepted is the normal state and stays unmarked; another state is printed under its stored
    // name.
    if (message.screeningState != vocabulary::screening::accepted)
        marks << message.screeningState;
    return marks.join(',');
}

QString line(const QStringList& columns)
{
    QString text;
    for (const QString& column : columns)
        text += oneLine(column) + QLatin1Char('\t');
    // Drops the tab after the last column. Empty columns keep theirs, so column positions don't
    // shift.
    text.chop(1);
    return text + QLatin1Char('\n');
}

QStringList columnsOf(const StoredMessage& message)
{
    return {message.key(), isoDate(message.sentAt), sender(message), message.subject.value_or(QString()),
            flags(message)};
}

}  // namespace

namespace {

// Outside strings JSON text is ASCII without controls, so every such
// character stands in a string, where its escape means the same.
bool needsEscape(char16_t character)
{
    // The C0 controls are missing here because dump() already escapes them.
    return (character >= 0x7F && character <= 0x9F) || character == 0x2028 || character == 0x2029;
}

}  // namespace

QString jsonText(const Json& value, int indent)
{
    // Non-ASCII text stays readable, and invalid UTF-8 is replaced instead of making dump() throw.
    const QString dumped =
        QString::fromStdString(value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    QString escaped;
    escaped.reserve(dumped.size());
    for (const QChar character : dumped) {
        if (needsEscape(character.unicode()))
            escaped += QStringLiteral("\\u%1").arg(character.unicode(), 4, 16, QLatin1Char('0'));
        else
            escaped += character;
    }
    return escaped;
}

void printJson(QTextStream& out, const Json& value)
{
    out << jsonText(value, 2) << '\n';
}

Json messageJson(const StoredMessage& message)
{
    const QString date = isoDate(message.sentAt);
    return {
        {"key", json::text(message.key())},
        {"account", json::text(message.accountId)},
        {"remoteId", json::text(message.remoteId)},
        {"threadId", optionalText(message.threadId)},
        {"from", json::text(message.fromAddress)},
        {"fromName", optionalText(message.fromDisplay)},
        {"subject", optionalText(message.subject)},
        {"preview", optionalText(message.preview)},
        {"sentAt", date.isEmpty() ? Json(nullptr) : Json(json::text(date))},
        {"isRead", message.isRead},
        {"isStarred", message.isStarred},
        {"screening", json::text(message.screeningState)},
    };
}

QString messageLines(const std::vector<StoredMessage>& messages)
{
    QString lines;
    for (const StoredMessage& message : messages)
        lines += line(columnsOf(message));
    // Tabs and line feeds survive this pass, so the separators stay intact.
    return terminalText(lines);
}

QString foundMessageLines(const std::vector<FoundMessage>& found)
{
    QString lines;
    for (const FoundMessage& one : found) {
        QStringList columns = columnsOf(one.message);
        // Position 1 puts the folder between key and date.
        columns.insert(1, one.folder);
        lines += line(columns);
    }
    return terminalText(lines);
}

Json foundMessagesJson(const std::vector<FoundMessage>& found)
{
    Json list = Json::array();
    for (const FoundMessage& one : found) {
        Json item = messageJson(one.message);
        item["folder"] = json::text(one.folder);
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace fenro::cli
