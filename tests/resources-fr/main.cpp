// Test runner of the French module: a QApplication on the offscreen platform around GoogleTest.

#include "FrenchModule.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    // Listing the tests at build time runs without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    LoadFrenchModule();
    const int nResult = RUN_ALL_TESTS();
    ReleaseFrenchModule();
    return nResult;
}
