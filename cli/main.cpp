#include "cli/command_line.h"
#include "cli/commands.h"
#include "core/logging/log_file.h"
#include "core/profile/profile_lock.h"
#include "services/service_container.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <exception>

namespace {

// Exit codes: the command's work failed, or the command line was wrong.
constexpr int failed = 1;
constexpr int misused = 2;

QCoro::Task<> runAndExit(fenro::cli::CommandLine line, fenro::ServiceContainer& container)
{
    QTextStream out(stdout);
    int code = 0;
    try {
        co_await fenro::cli::runCommand(std::move(line), container, out);
    } catch (const std::exception& error) {
        QTextStream(stderr) << "fenro-cli: " << QString::fromUtf8(error.what()) << '\n';
        code = failed;
    }
    out.flush();
    QCoreApplication::exit(code);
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
        return misused;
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
        return failed;
    } catch (const std::exception& error) {
        QTextStream(stderr) << "fenro-cli: " << QString::fromUtf8(error.what()) << '\n';
        return failed;
    }

    fenro::ServiceContainer container(fenro::ServiceContainer::productionBuilders(line.dataDir));
    QTimer::singleShot(0, &app, [&] { runAndExit(line, container); });
    return QCoreApplication::exec();
}
