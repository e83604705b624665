#pragma once

#include <QString>

namespace fenro {

// Where log lines go besides the file.
enum class LogEcho { standardError, none };

// Appends every log line to `folder`/fenro.log, and echoes it to standard
// error unless told not to. The file is rotated at `maxBytes` into
// fenro.log.1 … fenro.log.`keep`, the oldest dropped. Lines from any thread
// are written whole and in order. Returns false when the file cannot be
// opened; lines are then only echoed.
bool installLogFile(const QString& folder, LogEcho echo = LogEcho::standardError, qint64 maxBytes = 1024 * 1024,
                    int keep = 3);

// The folder for the application's logs: $XDG_STATE_HOME/fenro, or
// ~/.local/state/fenro when it is not set.
QString defaultLogFolder();

}  // namespace fenro
