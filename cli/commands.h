#pragma once

#include "cli/command_line.h"

#include <QCoro/QCoroTask>
#include <QTextStream>

#include <stdexcept>

namespace fenro {
class ServiceContainer;
}

namespace fenro::cli {

// A command that could not do its work; the text says why.
class CommandFailure : public std::runtime_error {
public:
    explicit CommandFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Runs the command of `line` over the container's mail controller and
// prints its result to `out`. Raises CommandFailure (or the failure of a
// service) when the command did not do its work.
QCoro::Task<> runCommand(CommandLine line, ServiceContainer& container, QTextStream& out);

}  // namespace fenro::cli
