#pragma once

#include <QString>

namespace fenro {

// Sends every log line to standard error and appends it to `folder`/fenro.log.
// The file is rotated at `maxBytes` into fenro.log.1 … fenro.log.`keep`, the
// oldest dropped. Lines from any thread are written whole and in order.
// Returns false (logging to standard error only) when the folder cannot be made.
bool installLogFile(const QString& folder, qint64 maxBytes = 1024 * 1024, int keep = 3);

// The folder for the application's logs: $XDG_STATE_HOME/fenro, or
// ~/.local/state/fenro when it is not set.
QString defaultLogFolder();

}  // namespace fenro
