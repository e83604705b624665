#pragma once

#include "parsers/local_generation.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QString>

#include <vector>

namespace fenro {

// Reads Ollama's line-delimited JSON answer. Blank lines and lines that are
// not JSON are skipped; JSON that is not an object, or a "response" that is
// not text, raises FormatException.
class OllamaLineParser {
public:
    // The events of one line: a delta for a non-empty "response", then
    // LocalCompleted when "done" is true (after which the parser is done).
    std::vector<LocalGenerationEvent> pushLine(const QString& line);
    bool done() const { return done_; }

private:
    bool done_ = false;
};

// The events of a stream of lines, ending with exactly one LocalCompleted
// unless the stream fails. Reading stops at the first line with "done" true.
QCoro::AsyncGenerator<LocalGenerationEvent> parseOllamaLines(QCoro::AsyncGenerator<QString> lines);

}  // namespace fenro
