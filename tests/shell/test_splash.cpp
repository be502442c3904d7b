// The splash window: at most one at a time, closed by its timer, a click or CloseSplash, and
// the outline it is cut to.

#include "shell/CSplashWnd.h"

#include "tests/support/CTestClient.h"
#include "tests/support/ShownSplash.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

// Leaves no splash behind for the next test, because the shown state belongs to the class and not
// to an object: OneAtATime starts by asserting that none is shown. With nothing open CloseSplash
// just returns false, so a test may close its own first.
class Splash : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CSplashWnd::CloseSplash();
        // The closed window may still await deletion; naming the event type delivers that now
        // rather than when an event loop gets to it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(Splash, OneAtATime)
{
    ASSERT_FALSE(CSplashWnd::IsSplashShown());
    EXPECT_FALSE(CSplashWnd::CloseSplash());
    EXPECT_TRUE(CSplashWnd::DisplaySplash(CSplashWnd::kAboutMs));
    EXPECT_TRUE(CSplashWnd::IsSplashShown());
    CSplashWnd* pSplash = ShownSplash();
    ASSERT_NE(pSplash, nullptr);
    EXPECT_EQ(pSplash->size(), QSize(285, 287));
    const QPoint ptCentre = QApplication::primaryScreen()->availableGeometry().center();
    // Integer division in the two centres can round differently, so up to two pixels are allowed,
    // counted over x and y together.
    EXPECT_LE((pSplash->geometry().center() - ptCentre).manhattanLength(), 2);
    EXPECT_FALSE(pSplash->mask().isEmpty());
    EXPECT_FALSE(CSplashWnd::DisplaySplash(CSplashWnd::kAboutMs));

    EXPECT_TRUE(CSplashWnd::CloseSplash());
    EXPECT_FALSE(CSplashWnd::IsSplashShown());
    EXPECT_FALSE(CSplashWnd::CloseSplash());
    // Closing clears the shown state at once but the window can outlive it, so the test waits for
    // it to go before showing another.
    EXPECT_TRUE(PumpUntil([] { return ShownSplash() == nullptr; }));
    // A later call shows it again.
    EXPECT_TRUE(CSplashWnd::DisplaySplash(CSplashWnd::kAboutMs));
    EXPECT_TRUE(CSplashWnd::IsSplashShown());
}

TEST_F(Splash, ClosedByItsTimerAClickOrTheCall)
{
    struct SCase
    {
        const char* m_pszName;
        int m_nMs;
        std::function<void(CSplashWnd&)> m_fnClose; // unset: its timer closes it
    };
    const SCase arrCases[] = {
        {"timer", 50, {}},
        {"click", CSplashWnd::kAboutMs,
         [](CSplashWnd& splash) { QTest::mouseClick(&splash, Qt::LeftButton); }},
        {"press", CSplashWnd::kAboutMs,
         [](CSplashWnd& splash) {
             // A press without a release must be enough to close it, which the click row, sending
             // both, cannot tell. The point (150, 100) lies inside the 285 by 287 window.
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 100),
                               splash.mapToGlobal(QPointF(150, 100)), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&splash, &press);
         }},
        {"CloseSplash", CSplashWnd::kAboutMs,
         [](CSplashWnd&) { EXPECT_TRUE(CSplashWnd::CloseSplash()); }},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszName);
        ASSERT_TRUE(CSplashWnd::DisplaySplash(c.m_nMs));
        CSplashWnd* pSplash = ShownSplash();
        ASSERT_NE(pSplash, nullptr);
        if (c.m_fnClose) {
            c.m_fnClose(*pSplash);
            // Shown no more at once, before the window is deleted.
            EXPECT_FALSE(CSplashWnd::IsSplashShown());
        }
        // In the timer row this pumping is what lets the 50 ms timer fire; in the others it waits
        // for the window itself to go.
        EXPECT_TRUE(
            PumpUntil([] { return !CSplashWnd::IsSplashShown() && ShownSplash() == nullptr; }));
        // A later call shows it again.
        EXPECT_TRUE(CSplashWnd::DisplaySplash(CSplashWnd::kAboutMs));
        EXPECT_TRUE(CSplashWnd::CloseSplash());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(SplashOutline, ParsesOneRectanglePerLine)
{
    struct SCase
    {
        const char* m_pszData;
        QRegion m_region;
    };
    // A line counts only if it holds exactly four integers, x y width height, with both sizes
    // above zero; a rejected line is skipped and the rest still count. In the last row "bad" has
    // no numbers and "0 0 0 5" no width, so just the 4 by 4 square at (2, 2) remains.
    const SCase arrCases[] = {
        {"0 0 10 5", QRegion(0, 0, 10, 5)},
        {"  3   4 5  6 \r\n", QRegion(3, 4, 5, 6)},
        {"-3 -4 5 6", QRegion(-3, -4, 5, 6)},
        {"0 0 10 5\n0 5 20 5\n", QRegion(0, 0, 10, 5) + QRegion(0, 5, 20, 5)},
        {"", QRegion()},
        {"1 2 3", QRegion()},
        {"1 2 3 4 5", QRegion()},
        {"a 2 3 4", QRegion()},
        {"1 2 3 4x", QRegion()},
        {"0 0 0 5", QRegion()},
        {"0 0 5 0", QRegion()},
        {"0 0 -5 5", QRegion()},
        {"bad\n0 0 0 5\n2 2 4 4\n", QRegion(2, 2, 4, 4)},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszData);
        EXPECT_EQ(CSplashWnd::ParseOutline(c.m_pszData), c.m_region);
    }
}

TEST(SplashOutline, ProgramOutlineFitsThePicture)
{
    QFile file(QStringLiteral(":/program/splash/148.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const QRegion region = CSplashWnd::ParseOutline(data);
    ASSERT_FALSE(region.isEmpty());
    EXPECT_TRUE(QRect(0, 0, 285, 287).contains(region.boundingRect()));
    EXPECT_FALSE(region.contains(QPoint(0, 0))); // the outline is not the whole rectangle
    // ParseOutline drops bad lines silently, so a damaged one could hide in the whole-file result;
    // parsed alone, it gives an empty region. The empty piece after a final newline is passed
    // over.
    for (const QByteArray& line : data.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            EXPECT_FALSE(CSplashWnd::ParseOutline(line).isEmpty()) << line.constData();
        }
    }
}

TEST_F(Splash, AKeyInAnyWindowClosesItAndGoesNoFurther)
{
    QWidget other;
    other.show();
    other.activateWindow();
    // Shortcuts need an active window; without this wait F6 might fail to trigger the action for a
    // reason unrelated to the splash.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    int nTriggered = 0;
    auto* pAction = new QAction(&other);
    pAction->setShortcut(QKeySequence(Qt::Key_F6));
    pAction->setShortcutContext(Qt::ApplicationShortcut);
    other.addAction(pAction);
    QObject::connect(pAction, &QAction::triggered, [&nTriggered] { ++nTriggered; });

    const struct
    {
        const char* m_pszName;
        QWidget* m_pTarget; // null: the splash itself
        Qt::Key m_key;
    } arrCases[] = {
        {"a key on the splash", nullptr, Qt::Key_A},
        {"a key on another window", &other, Qt::Key_A},
        {"a shortcut key on another window", &other, Qt::Key_F6},
    };
    for (const auto& row : arrCases) {
        SCOPED_TRACE(row.m_pszName);
        ASSERT_TRUE(CSplashWnd::DisplaySplash(CSplashWnd::kAboutMs));
        // Resolved after DisplaySplash, as this row's splash does not exist when the table is
        // built.
        QWidget* pTarget = row.m_pTarget ? row.m_pTarget : ShownSplash();
        ASSERT_NE(pTarget, nullptr);
        QTest::keyClick(pTarget, row.m_key);
        EXPECT_TRUE(PumpUntil([] { return !CSplashWnd::IsSplashShown(); }));
        EXPECT_EQ(nTriggered, 0);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Without a splash the keys work again.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_F6);
    // Exactly one trigger shows both that the shortcut works and that the F6 pressed during the
    // splash was swallowed, not just delayed.
    EXPECT_EQ(nTriggered, 1);
}
