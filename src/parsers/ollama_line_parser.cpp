/*
 * Turns lines of JSON into generation events. The parser remembers only whether the end was seen;
 * the generator feeds it lines and supplies the closing event if the input did not.
 */
#include "parsers/ollama_line_parser.h"

#include "parsers/format_exception.h"
#include "parsers/json_fields.h"

namespace fenro {

std::vector<LocalGenerationEvent> OllamaLineParser::pushLine(const QString& line)
{
    if (done_ || line.trimmed().isEmpty())
        return {};
    const auto object = json::tryParse(line.toStdString());
    if (!object)
        return {};
    if (!object->is_object())
        throw FormatException(QStringLiteral("A line of Ollama's answer is not a JSON object."));
    std::vector<LocalGenerationEvent> events;
    const QString response = json::optionalText(*object, "response").value_or(QString());
    if (!response.isEmpty())
        events.push_back(LocalDelta{response});
    // Checked after the text, since one line may carry both: a response "Hi" with done true gives
    // LocalDelta, then LocalCompleted.
    const auto done = object->find("done");
    if (done != object->end() && done->is_boolean() && done->get<bool>()) {
        done_ = true;
        events.push_back(LocalCompleted{});
    }
    return events;
}

QCoro::AsyncGenerator<LocalGenerationEvent> parseOllamaLines(QCoro::AsyncGenerator<QString> lines)
{
    OllamaLineParser parser;
    QCORO_FOREACH(const QString& line, lines) {
        for (LocalGenerationEvent& event : parser.pushLine(line))
            co_yield event;
        if (parser.done())
            co_return;
    }
    // Reached when the lines run out without a "done", so consumers still see an end.
    LocalGenerationEvent completed = LocalCompleted{};
    co_yield completed;
}

}  // namespace fenro
