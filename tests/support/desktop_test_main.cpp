#include <QApplication>
#include <gtest/gtest.h>

// Tests that drive the desktop's own services (the file dialog) run on the X
// display of scripts/test, which has a window manager; without one they skip,
// and only list themselves offscreen.
int main(int argc, char** argv)
{
    const QByteArray display = qgetenv("FENRO_TEST_DISPLAY");
    if (display.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display);
        qputenv("XAUTHORITY", qgetenv("FENRO_TEST_XAUTHORITY"));
    }
    // No desktop's platform theme: Qt's own file dialog, the same everywhere.
    qunsetenv("QT_QPA_PLATFORMTHEME");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fenro"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
