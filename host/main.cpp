#include "core/logging/log_file.h"
#include "first_frame_report.h"
#include "main/fenro_application.h"
#include "native_services_registration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <exception>

namespace {

// Runs the start sequence inside the event loop, so that a failure can end it.
QCoro::Task<> startApplication(fenro::FenroApplication& application, QElapsedTimer sinceStart)
{
    try {
        co_await application.start();
        fenro::reportFirstInboxFrameIfAsked(application.window(), sinceStart);
    } catch (const std::exception& error) {
        qCritical("Fenro could not start: %s", error.what());
        QCoreApplication::exit(1);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // A widgets application, because the file chooser is Qt's file dialog.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fenro"));
    QApplication::setDesktopFileName(QStringLiteral("fenro"));
    // One window for the whole run: closing it ends the process.
    QApplication::setQuitOnLastWindowClosed(true);
    // Logs go to standard error and to a rotating file that survives the run.
    fenro::installLogFile(fenro::defaultLogFolder());

    fenro::FenroApplication application(fenro::AppContainer::productionBuilders(), fenro::registerNativeServices());
    QTimer::singleShot(0, &app, [&application, sinceStart] { startApplication(application, sinceStart); });
    return QApplication::exec();
}
