// Test runner of platform/gui: a QApplication on the offscreen platform around GoogleTest.

#include "TestModule.h"

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    const int nChild = RunInstanceChild(argc, argv);
    if (nChild >= 0)
        return nChild;
    UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
