#include "cli/command_line.h"
#include "cli/command_run.h"
#include "cli/commands.h"
#include "cli/search_command.h"
#include "core/logging/log_file.h"
#include "core/profile/profile_lock.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QTextStream>

#include <exception>

namespace {

// Runs every command but `search` through the commands module, loaded by its
// full path from the private library folder next to this executable's.
int runInCommandsModule(const fenro::cli::CommandLine& line)
{
    QLibrary commands(QCoreApplication::applicationDirPath() + QStringLiteral("/" FENRO_CLI_COMMANDS_MODULE));
    const auto run = reinterpret_cast<decltype(&fenroCliRunCommand)>(commands.resolve("fenroCliRunCommand"));
    if (run == nullptr) {
        QTextStream(stderr) << "fenro-cli: its commands cannot be loaded: " << commands.errorString() << '\n';
        return fenro::cli::failedExitCode;
    }
    return run(line);
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Fenro"));
    // Standard error carries only the command's own messages, for scripts;
    // the log lines go to the application's log file.
    fenro::installLogFile(fenro::defaultLogFolder(), fenro::LogEcho::none);

    fenro::cli::CommandLine line;
    try {
        line = fenro::cli::parseCommandLine(QCoreApplication::arguments().mid(1));
    } catch (const fenro::cli::UsageError& error) {
        QTextStream(stderr) << "fenro-cli: " << QString::fromUtf8(error.what()) << "\n\n" << fenro::cli::usageText();
        return fenro::cli::misusedExitCode;
    }
    if (line.help) {
        QTextStream(stdout) << fenro::cli::usageText();
        return 0;
    }

    // The application, or another fenro-cli, may be syncing this profile:
    // two writers would flush one outbox twice.
    std::unique_ptr<fenro::ProfileLock> lock;
    try {
        lock = fenro::ProfileLock::acquire(fenro::profileFolder(line.dataDir));
    } catch (const fenro::ProfileBusy&) {
        QTextStream(stderr) << "fenro-cli: Fenro is running on this profile; close it first, or pass --data-dir for "
                               "another profile.\n";
        return fenro::cli::failedExitCode;
    } catch (const std::exception& error) {
        QTextStream(stderr) << "fenro-cli: " << QString::fromUtf8(error.what()) << '\n';
        return fenro::cli::failedExitCode;
    }

    if (line.command == QStringLiteral("search"))
        return fenro::cli::runToExit([&line](QTextStream& out) { return fenro::cli::searchMessages(line, out); });
    return runInCommandsModule(line);
}
