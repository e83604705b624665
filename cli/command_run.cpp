/*
 * Runs one coroutine command inside the Qt event loop and turns its outcome into the process's
 * exit code.
 */
#include "cli/command_run.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

namespace fenro::cli {

namespace {

QCoro::Task<> runAndExit(std::function<QCoro::Task<>(QTextStream& out)> command)
{
    QTextStream out(stdout);
    int code = 0;
    try {
        co_await command(out);
    } catch (const std::exception& error) {
        QTextStream(stderr) << "fenro-cli: " << QString::fromUtf8(error.what()) << '\n';
        code = failedExitCode;
    }
    out.flush();
    QCoreApplication::exit(code);
}

}  // namespace

int runToExit(std::function<QCoro::Task<>(QTextStream& out)> command)
{
    // Deferred until exec() runs: exit() has no effect before the loop starts, so a command that
    // finished without suspending would leave the process hanging.
    QTimer::singleShot(0, QCoreApplication::instance(), [&command] { runAndExit(std::move(command)); });
    return QCoreApplication::exec();
}

}  // namespace fenro::cli
