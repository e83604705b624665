#pragma once

#include "parsers/sse_event.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QString>
#include <QStringList>

#include <optional>

namespace fenro {

// Reads Server-Sent Events line by line. Data lines of one event are joined
// without separators and decoded as one JSON object; events with an unknown
// name or invalid JSON are dropped. JSON that is not an object, or a member of
// the wrong type, raises FormatException.
class SseEventParser {
public:
    // The event that `line` completes, if any. Line terminators are already removed.
    std::optional<SseEvent> pushLine(const QString& line);
    // The pending event when the input ends without a closing blank line.
    std::optional<SseEvent> finish();

private:
    std::optional<SseEvent> takePending();

    QString eventName_;
    QStringList dataLines_;
};

// The events of a stream of lines, each as soon as its closing line arrives.
QCoro::AsyncGenerator<SseEvent> parseSseEvents(QCoro::AsyncGenerator<QString> lines);

}  // namespace fenro
