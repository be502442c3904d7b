// Test runner of the French module: a QApplication on the offscreen platform around GoogleTest.

#include "FrenchModule.h"

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    LoadFrenchModule();
    const int nResult = RUN_ALL_TESTS();
    ReleaseFrenchModule();
    return nResult;
}
