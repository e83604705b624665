#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QTextStream>

#include <functional>
#include <stdexcept>

namespace fenro::cli {

// A command that could not do its work; the text says why.
class CommandFailure : public std::runtime_error {
public:
    explicit CommandFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Exit codes: the command's work failed, or the command line was wrong.
constexpr int failedExitCode = 1;
constexpr int misusedExitCode = 2;

// Runs `command` in the application's event loop, printing to standard
// output, and returns the process's exit code: 0, or failedExitCode after
// writing why to standard error when the command raised.
int runToExit(std::function<QCoro::Task<>(QTextStream& out)> command);

}  // namespace fenro::cli
