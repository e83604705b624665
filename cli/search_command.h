#pragma once

#include "cli/command_line.h"

#include <QCoro/QCoroTask>
#include <QTextStream>

namespace fenro::cli {

// `search`: the profile's messages that match the query in `line.words`,
// newest first, at most `line.limit`, printed to `out`. Reads the store
// alone, so that it needs neither the providers nor the network. Raises
// CommandFailure for a malformed query or a store that cannot be opened.
QCoro::Task<> searchMessages(CommandLine line, QTextStream& out);

}  // namespace fenro::cli
