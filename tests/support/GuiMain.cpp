// The main of a test module with widgets: a Qt application on the offscreen platform around
// GoogleTest.

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <csignal>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
