// The splash in either language: one at a time, cut to the program's own outline, with the
// program's own 285 x 287 picture.

#include "platform/CResourceModule.h"
#include "platform/LanguageModules.h"
#include "shell/CSplashWnd.h"
#include "tests/support/ShownSplash.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

namespace {

// Gives an empty region when the resource cannot be opened, so a caller has to rule that out
// before comparing against it.
QRegion ProgramOutline()
{
    QFile file(QStringLiteral(":/program/splash/148.txt"));
    return file.open(QIODevice::ReadOnly) ? CSplashWnd::ParseOutline(file.readAll()) : QRegion();
}

// The parameter is true for French. For false no module is made current, and the splash runs on
// the program's built-in resources.
class SplashLanguage : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam()) {
            m_pFrench = LanguageModules::LoadFrench();
            ASSERT_NE(m_pFrench, nullptr);
            // SetCurrent gets a plain pointer while the fixture keeps ownership, so m_pFrench has
            // to live for as long as the module is current.
            CResourceModule::SetCurrent(m_pFrench.get());
        }
    }
    void TearDown() override
    {
        // The order matters: the splash goes first, then its pending deletion is carried out, then
        // the current module is cleared, and the module itself is destroyed last so that the
        // current pointer does not dangle.
        CSplashWnd::CloseSplash();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CResourceModule::SetCurrent(nullptr);
        m_pFrench.reset();
    }

    std::unique_ptr<CResourceModule> m_pFrench;
};

} // namespace

TEST_P(SplashLanguage, ShownOnceCutToTheProgramsOutline)
{
    const QRegion outline = ProgramOutline();
    ASSERT_FALSE(outline.isEmpty());
    ASSERT_FALSE(CSplashWnd::IsSplashShown());

    EXPECT_TRUE(CSplashWnd::DisplaySplash(CSplashWnd::kAboutMs));
    EXPECT_TRUE(CSplashWnd::IsSplashShown());
    // While one splash is up, a further request is refused whatever its duration.
    EXPECT_FALSE(CSplashWnd::DisplaySplash(CSplashWnd::kAboutMs));
    EXPECT_FALSE(CSplashWnd::DisplaySplash(CSplashWnd::kStartupMs));
    CSplashWnd* pSplash = ShownSplash();
    ASSERT_NE(pSplash, nullptr);
    EXPECT_EQ(pSplash->size(), QSize(285, 287));
    EXPECT_EQ(pSplash->mask(), outline);
    EXPECT_TRUE(QRect(0, 0, 285, 287).contains(pSplash->mask().boundingRect()));
    // The outline leaves out the corners of the picture.
    EXPECT_FALSE(pSplash->mask().contains(QPoint(0, 0)));
    // Column 284 is the last one of a picture 285 wide, so this is the top right corner.
    EXPECT_FALSE(pSplash->mask().contains(QPoint(284, 0)));
    const QPixmap picture = pSplash->grab();
    // The device-independent size divides out the screen's pixel ratio, so the check also holds on
    // a scaled display.
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(285, 287));
    EXPECT_FALSE(picture.toImage().isNull());

    EXPECT_TRUE(CSplashWnd::CloseSplash());
    EXPECT_FALSE(CSplashWnd::IsSplashShown());
    EXPECT_FALSE(CSplashWnd::CloseSplash());
    // Closing leaves the window object to a deferred deletion, which has to be delivered here
    // before ShownSplash can come back null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ShownSplash(), nullptr);
    // Closing frees the way for a new splash; TearDown closes this one.
    EXPECT_TRUE(CSplashWnd::DisplaySplash(CSplashWnd::kAboutMs));
}

INSTANTIATE_TEST_SUITE_P(Languages, SplashLanguage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "French" : "English";
                         });

TEST(SplashPicture, ArtworkIs285By287)
{
    // Reads the artwork directly, without a window, so a wrong picture size is told apart from a
    // wrong window size.
    const QSvgRenderer renderer(QStringLiteral(":/program/splash/147.svg"));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.defaultSize(), QSize(285, 287));
}
