#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of logic without a window run on a plain Qt event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
