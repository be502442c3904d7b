// The language, preferences and splash tests need a QApplication; they run on the offscreen
// platform.

#include "tests/shell-language/LanguageFixture.h"

#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    // A run that was cut off while the French module was moved away left it beside the program.
    CFrenchModuleAway::RestoreLeftover();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
