#include "main/fenro_application.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// Runs the start sequence inside the event loop, so that a failure can end it.
QCoro::Task<> startApplication(fenro::FenroApplication& application)
{
    try {
        co_await application.start();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Fenro could not start: %s\n", error.what());
        QCoreApplication::exit(1);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Fenro"));
    QGuiApplication::setDesktopFileName(QStringLiteral("fenro"));

    fenro::FenroApplication application;
    QTimer::singleShot(0, &app, [&application] { startApplication(application); });
    return QGuiApplication::exec();
}
