#include "core/config/build_config.h"
#include "core/logging/log.h"
#include "core/logging/log_file.h"
#include "core/notifications/notifications.h"
#include "core/profile/profile_lock.h"
#include "first_frame_report.h"
#include "host_command_line.h"
#include "main/fenro_application.h"
#include "native_services_registration.h"
#include "parsers/mailto_link.h"
#include "single_instance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>

#include <exception>
#include <optional>
#include <utility>

namespace {

// Exit codes: the application could not run, or the command line was wrong.
constexpr int failed = 1;
constexpr int misused = 2;

// Opens the composer for a mailto: link handed to this process, once the
// frame is up; a link that arrives earlier waits for it.
class LinkOpener {
public:
    explicit LinkOpener(fenro::FenroApplication& application) : application_(application) {}

    void open(const QString& link)
    {
        if (link.isEmpty())
            return;
        if (!started_) {
            waiting_ = link;
            return;
        }
        const auto parsed = fenro::parseMailtoLink(link);
        if (!parsed) {
            qCWarning(logUi) << "handed-over argument is not a mailto: link";
            return;
        }
        application_.composer().openMailtoLink(*parsed);
    }

    void started()
    {
        started_ = true;
        if (waiting_)
            open(*std::exchange(waiting_, std::nullopt));
    }

private:
    fenro::FenroApplication& application_;
    bool started_ = false;
    std::optional<QString> waiting_;
};

// Runs the start sequence inside the event loop, so that a failure can end it.
QCoro::Task<> startApplication(fenro::FenroApplication& application, LinkOpener& links, QElapsedTimer sinceStart)
{
    try {
        co_await application.start();
        fenro::reportFirstInboxFrameIfAsked(application.window(), sinceStart);
        links.started();
    } catch (const std::exception& error) {
        qCritical("Fenro could not start: %s", error.what());
        QCoreApplication::exit(failed);
    }
}

void bringToFront(QQuickWindow* window)
{
    if (!window)
        return;
    if (window->visibility() == QWindow::Minimized)
        window->showNormal();
    window->show();
    window->raise();
    window->requestActivate();
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

}  // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    // Read before the toolkit starts, so that --help and --version work
    // without a display.
    fenro::HostCommandLine line;
    try {
        line = fenro::parseHostCommandLine(argumentsOf(argc, argv));
    } catch (const fenro::HostUsageError& error) {
        QTextStream(stderr) << "fenro: " << error.what() << "\n\n" << fenro::hostUsageText();
        return misused;
    }
    if (line.help) {
        QTextStream(stdout) << fenro::hostUsageText();
        return 0;
    }
    if (line.version) {
        QTextStream(stdout) << "fenro " << fenro::build_config::version << '\n';
        return 0;
    }

    // A widgets application, because the file chooser is Qt's file dialog.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fenro"));
    QApplication::setApplicationVersion(QString::fromLatin1(fenro::build_config::version));
    QApplication::setDesktopFileName(QStringLiteral("io.github.fenro.Fenro"));
    // One window for the whole run: closing it ends the process.
    QApplication::setQuitOnLastWindowClosed(true);

    const QString profile = fenro::profileFolder(line.profile);
    fenro::SingleInstance instance(QDBusConnection::sessionBus(), profile);
    try {
        if (!instance.claim()) {
            instance.handOver(line.link);
            return 0;
        }
    } catch (const std::exception& error) {
        // Without a session bus each launch runs alone; the profile lock
        // below still keeps a second one off the profile.
        qWarning("Fenro runs without the single-window hand-off: %s", error.what());
    }

    std::unique_ptr<fenro::ProfileLock> lock;
    try {
        lock = fenro::ProfileLock::acquire(profile);
    } catch (const fenro::ProfileBusy&) {
        QTextStream(stderr) << "fenro: another Fenro or fenro-cli is working on this profile; try again when it "
                               "has finished.\n";
        return failed;
    } catch (const std::exception& error) {
        QTextStream(stderr) << "fenro: " << error.what() << '\n';
        return failed;
    }

    // Logs go to standard error and to a rotating file that survives the run.
    fenro::installLogFile(fenro::defaultLogFolder());

    fenro::AppContainer::Builders builders = fenro::AppContainer::productionBuilders(profile);
    builders.pushNewMail = true;
    fenro::FenroApplication application(std::move(builders), fenro::registerNativeServices(profile));
    LinkOpener links(application);
    QObject::connect(&instance, &fenro::SingleInstance::activated, &app, [&application, &links](const QString& link) {
        bringToFront(application.window());
        links.open(link);
    });
    // A click on a new-mail notification brings the window up with the message.
    QObject::connect(&fenro::notificationActivation(), &fenro::NotificationActivation::openMessageRequested, &app,
                     [&application] { bringToFront(application.window()); });
    links.open(line.link);
    QTimer::singleShot(0, &app,
                       [&application, &links, sinceStart] { startApplication(application, links, sinceStart); });
    return QApplication::exec();
}
