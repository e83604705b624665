/*
 * Assembles stream lines into typed events. pushLine collects an event name and data lines until a
 * blank line, when takePending empties both and buildEvent maps the name to an SseEvent.
 * parseSseEvents drives one parser over the whole input and calls finish at the end, so an event
 * without its closing blank line still comes out.
 */
#include "parsers/sse_event_parser.h"

#include "parsers/format_exception.h"
#include "parsers/json_fields.h"

namespace fenro {

namespace {

QString withoutTrailingSpace(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    return line.left(end);
}

QString fieldValue(const QString& line, QLatin1String field)
{
    return line.mid(field.size()).trimmed();
}

std::optional<json::Json> payloadOf(const QString& data)
{
    // An event may consist of a name alone: "event: completed" without data is read as an empty
    // object and still produces SseCompleted.
    if (data.isEmpty())
        return json::Json::object();
    auto payload = json::tryParse(data.toStdString());
    if (payload && !payload->is_object())
        throw FormatException(QStringLiteral("An event's data is not a JSON object."));
    return payload;
}

std::optional<SseEvent> buildEvent(const QString& name, const QString& data)
{
    // The data is checked before the name, so a JSON array raises FormatException even under an
    // unknown event name.
    const auto payload = payloadOf(data);
    if (!payload)
        return std::nullopt;
    if (name == QLatin1String("started")) {
        // The value is not used; the call is there for its type check, as with the other discarded
        // reads below.
        json::optionalText(*payload, "request_id");
        return SseStarted{};
    }
    if (name == QLatin1String("delta"))
        return SseDelta{json::optionalText(*payload, "text").value_or(QString())};
    if (name == QLatin1String("usage")) {
        json::optionalNumber(*payload, "input_tokens");
        json::optionalNumber(*payload, "output_tokens");
        return SseUsage{json::truncatedInteger(json::optionalNumber(*payload, "credits_used").value_or(0))};
    }
    if (name == QLatin1String("completed")) {
        json::optionalText(*payload, "request_id");
        return SseCompleted{};
    }
    if (name == QLatin1String("error")) {
        json::optionalText(*payload, "code");
        json::optionalText(*payload, "request_id");
        return SseError{json::optionalText(*payload, "message").value_or(QStringLiteral("Something went wrong."))};
    }
    return std::nullopt;
}

}  // namespace

std::optional<SseEvent> SseEventParser::pushLine(const QString& rawLine)
{
    // A line of nothing but white space thereby counts as blank and closes the event.
    const QString line = withoutTrailingSpace(rawLine);
    if (line.isEmpty())
        return takePending();
    static const QLatin1String eventField("event:");
    static const QLatin1String dataField("data:");
    if (line.startsWith(eventField))
        eventName_ = fieldValue(line, eventField);
    else if (line.startsWith(dataField))
        dataLines_.append(fieldValue(line, dataField));
    // Comments (":") and every other field (id, retry, ...) are ignored.
    return std::nullopt;
}

std::optional<SseEvent> SseEventParser::finish()
{
    return takePending();
}

std::optional<SseEvent> SseEventParser::takePending()
{
    // Repeated blank lines, or a finish right after a closed event, find nothing collected and
    // yield no event.
    if (eventName_.isEmpty() && dataLines_.isEmpty())
        return std::nullopt;
    // Both fields are emptied before buildEvent runs, because it may throw and the next event must
    // not inherit old data.
    const QString name = std::exchange(eventName_, QString());
    // Data lines {"text": and "Hi"} join to {"text":"Hi"}, which under the name "delta" gives
    // SseDelta with "Hi".
    const QString data = std::exchange(dataLines_, QStringList()).join(QString());
    return buildEvent(name, data);
}

QCoro::AsyncGenerator<SseEvent> parseSseEvents(QCoro::AsyncGenerator<QString> lines)
{
    SseEventParser parser;
    QCORO_FOREACH(const QString& line, lines) {
        if (auto event = parser.pushLine(line))
            co_yield *event;
    }
    if (auto event = parser.finish())
        co_yield *event;
}

}  // namespace fenro
