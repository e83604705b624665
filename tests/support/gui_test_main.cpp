#include <QGuiApplication>
#include <gtest/gtest.h>

// Screen tests run the real QML frame; without a display of their own choosing
// they draw offscreen with the software renderer, which needs no GPU.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Fenro"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
