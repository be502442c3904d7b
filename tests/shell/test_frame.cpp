// The main window itself: command states and check marks, what closing saves and the next
// window restores, size limits, minimizing, and the banner.

#include "tests/shell/ShellFixture.h"

#include "platform/ResourceIds.h"
#include "platform/gui/CCommandSet.h"
#include "shell/CBannerBar.h"
#include "shell/CParametersBar.h"
#include "views/CClientInfosView.h"
#include "views/CClientMessagesView.h"
#include "views/CClientsComView.h"
#include "views/CClientsListView.h"
#include "views/CServerComView.h"

#include <QAction>
#include <QApplication>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QtEndian>

#include <functional>

using MainFrame = CShellTest;

namespace {

// Searches by object name, so the result is null if the toolbar is named differently.
QToolBar* MainToolBar(CMainFrame& frame)
{
    return frame.findChild<QToolBar*>(QStringLiteral("MainToolBar"));
}

} // namespace

// Checks each view command against the state of the window itself, both when the command changes
// it and when something else does.
TEST_F(MainFrame, CheckMarksFollowTheState)
{
    ASSERT_NE(MainToolBar(Frame()), nullptr);
    RefreshStates(); // the window has been shown since the frame set its states
    struct SCase
    {
        int m_nId;
        bool m_bInitial;
        // Reads the widget or window directly rather than the action, so a check mark that is out
        // of step gets noticed.
        std::function<bool()> m_fnState;
        QWidget* m_pWidget; // also shown or hidden from outside the command, when set
    };
    const SCase arrCases[] = {
        {ID_VIEW_PARAMETERS, true, [&] { return Parameters()->isVisible(); }, Parameters()},
        {ID_VIEW_TOOLBAR, true, [&] { return MainToolBar(Frame())->isVisible(); },
         MainToolBar(Frame())},
        {ID_VIEW_STATUS_BAR, true, [&] { return Frame().statusBar()->isVisible(); },
         Frame().statusBar()},
        {ID_ON_TOP, false, [&] { return Frame().windowFlags().testFlag(Qt::WindowStaysOnTopHint); },
         nullptr},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_nId);
        QAction* pAction = Command(c.m_nId);
        EXPECT_EQ(c.m_fnState(), c.m_bInitial);
        EXPECT_EQ(pAction->isChecked(), c.m_bInitial);
        // Two triggers flip the state and flip it back. A bar that starts visible is expected
        // hidden, then visible, so the next row starts from an unchanged window.
        for (bool bExpected : {!c.m_bInitial, c.m_bInitial}) {
            pAction->trigger();
            EXPECT_EQ(c.m_fnState(), bExpected);
            EXPECT_EQ(pAction->isChecked(), bExpected);
        }
        // Qt hides a window when its flags change, so the on-top command has to show the frame
        // again.
        EXPECT_TRUE(Frame().isVisible());
        if (c.m_pWidget) {
            // Changes the bar behind the command's back; the check mark catches up when the states
            // are refreshed.
            c.m_pWidget->hide();
            RefreshStates();
            EXPECT_FALSE(pAction->isChecked());
            c.m_pWidget->show();
            RefreshStates();
            EXPECT_TRUE(pAction->isChecked());
        }
    }
    EXPECT_EQ(Frame().windowFlags().testFlag(Qt::WindowStaysOnTopHint),
              Command(ID_ON_TOP)->isChecked());
}

TEST_F(MainFrame, SaveAsAndPrintNeedRowsInTheShownLog)
{
    // Save As and Print are expected to be enabled or disabled together, after a refresh that
    // brings them up to the present view.
    const auto ExpectListCommands = [&](bool bEnabled) {
        RefreshStates();
        EXPECT_EQ(Command(ID_FILE_SAVE_AS)->isEnabled(), bEnabled);
        EXPECT_EQ(Command(ID_FILE_PRINT)->isEnabled(), bEnabled);
    };
    QTabWidget& mainTabs = *Tabs();
    QTabWidget& serverTabs = *ServerTabs();
    // The steps below rely on the clients log being the page in front at the start.
    ASSERT_EQ(serverTabs.currentWidget(), ClientsLogView());
    {
        SCOPED_TRACE("both logs empty");
        ExpectListCommands(false);
    }
    Frame().ShowClientEvent(0, "Alice", 1, "hello");
    {
        SCOPED_TRACE("clients log shown, one row");
        ExpectListCommands(true);
    }
    // The clients log still has its row, so disabled commands here prove that the shown log
    // decides, not any log.
    serverTabs.setCurrentWidget(ServerLogView());
    {
        SCOPED_TRACE("server log shown, empty");
        ExpectListCommands(false);
    }
    Frame().ShowServerEvent(0, "Server", -1, "line");
    {
        SCOPED_TRACE("server log shown, one row");
        ExpectListCommands(true);
    }
    // The server log has a row as well by now, but the users tab covers it and its own list is
    // empty.
    mainTabs.setCurrentIndex(1);
    {
        SCOPED_TRACE("users tab shown, no users");
        ExpectListCommands(false);
    }
    // Back on the first tab the server log is in front again; with both logs emptied, the commands
    // must go off.
    mainTabs.setCurrentIndex(0);
    ServerLogView()->DeleteAllItems();
    ClientsLogView()->DeleteAllItems();
    {
        SCOPED_TRACE("logs emptied");
        ExpectListCommands(false);
    }
}

TEST_F(MainFrame, ClickingTheUserDetailsMakesThemTheActiveView)
{
    StartOn(FreePort());
    // A signed-in client puts a row into the users list, which enables the commands before the
    // click.
    const auto pClient = Connect("alice");
    ASSERT_NE(pClient, nullptr);
    Tabs()->setCurrentIndex(1);
    ClientsListView()->setFocus();
    RefreshStates();
    ASSERT_TRUE(Command(ID_FILE_SAVE_AS)->isEnabled()); // the users list has a row
    // An item view takes mouse events on its viewport, so the click has to go there and not to the
    // view.
    QWidget* pDetails = ClientInfosView()->viewport();
    QTest::mouseClick(pDetails, Qt::LeftButton, {}, QPoint(5, 5));
    RefreshStates();
    // The client is still connected and its row still listed, so the commands can only have gone
    // off because another view became active.
    EXPECT_FALSE(Command(ID_FILE_SAVE_AS)->isEnabled());
    EXPECT_FALSE(Command(ID_FILE_PRINT)->isEnabled());
}

// Follows the setting through a whole cycle: stored value, state at the start, optional toggle,
// value written on closing.
TEST_F(MainFrame, OnTopIsWrittenAsZeroOrOne)
{
    struct SCase
    {
        int m_nStored; // -1: absent
        bool m_bToggle;
        bool m_bOnTopAtStart;
        int m_nWritten;
    };
    // A stored 7 counts as on and is written back as 1; a stored 1 that is toggled is written as
    // 0; an absent value starts as off.
    const SCase arrCases[] = {
        {-1, false, false, 0},
        {-1, true, false, 1},
        {7, false, true, 1},
        {1, true, true, 0},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(testing::Message() << c.m_nStored << (c.m_bToggle ? " toggled" : ""));
        // The file is replaced while no frame is open, and the new frame reads it when it opens.
        DestroyFrame();
        // Removing fails if there is no file, which is accepted only for rows that want the value
        // absent.
        ASSERT_TRUE(QFile::remove(m_dir.filePath(QStringLiteral("settings.ini"))) ||
                    c.m_nStored == -1);
        if (c.m_nStored >= 0) {
            CSettingsStore store(m_dir.filePath(QStringLiteral("settings.ini")));
            store.WriteInt(Setting::OnTop, c.m_nStored);
        }
        OpenFrame();
        EXPECT_EQ(Command(ID_ON_TOP)->isChecked(), c.m_bOnTopAtStart);
        EXPECT_EQ(Frame().windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.m_bOnTopAtStart);
        // A refresh must leave the restored check mark as it is.
        RefreshStates();
        EXPECT_EQ(Command(ID_ON_TOP)->isChecked(), c.m_bOnTopAtStart);
        if (c.m_bToggle)
            Command(ID_ON_TOP)->trigger();
        ASSERT_TRUE(Frame().close());
        // The default of -1 tells a value that was not written from a written 0.
        EXPECT_EQ(Settings().GetProfileInt("Settings", "OnTop", -1), c.m_nWritten);
    }
}

TEST_F(MainFrame, ClosingSavesThePlacement)
{
    struct SCase
    {
        QRect m_rcNormal;
        bool m_bMaximized;
    };
    const SCase arrCases[] = {{QRect(40, 30, 700, 450), false}, {QRect(60, 50, 650, 420), true}};
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_bMaximized ? "maximized" : "normal");
        // Set before maximizing, so that this rectangle is the one the window returns to when
        // restored.
        Frame().setGeometry(c.m_rcNormal);
        if (c.m_bMaximized)
            Frame().showMaximized();
        // Maximizing can take effect only after events have been handled, hence the wait of up to
        // a second.
        PumpUntil([&] { return Frame().isMaximized() == c.m_bMaximized; }, 1000);
        ASSERT_TRUE(Frame().close());
        const QByteArray record = Settings().GetProfileBinary("Settings", "WindowPos");
        ASSERT_EQ(record.size(), 44);
        // The record begins with its own length as a little-endian 32-bit number, the same on
        // every platform.
        EXPECT_EQ(qFromLittleEndian<quint32>(record.constData()), 44u);

        DestroyFrame();
        OpenFrame();
        PumpFor(20);
        EXPECT_EQ(Frame().isMaximized(), c.m_bMaximized);
        // normalGeometry gives the restored rectangle even while the window is maximized, so one
        // check serves both rows.
        EXPECT_EQ(Frame().normalGeometry(), c.m_rcNormal);
    }
}

TEST_F(MainFrame, HiddenBarsStayHiddenAfterReopening)
{
    struct SCase
    {
        int m_nId;
        // Looks the bar up anew at each call. CloseAndReopen replaces the frame, so a pointer kept
        // from before would refer to a destroyed widget.
        std::function<QWidget*()> m_fnBar;
    };
    const SCase arrCases[] = {
        {ID_VIEW_PARAMETERS, [&] { return Parameters(); }},
        {ID_VIEW_TOOLBAR, [&] { return MainToolBar(Frame()); }},
        {ID_VIEW_STATUS_BAR, [&] { return Frame().statusBar(); }},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_nId);
        Command(c.m_nId)->trigger();
        ASSERT_FALSE(c.m_fnBar()->isVisible());
        CloseAndReopen();
        EXPECT_FALSE(c.m_fnBar()->isVisible());
        RefreshStates();
        EXPECT_FALSE(Command(c.m_nId)->isChecked());
        // Hiding one bar must not carry over to the others; those hidden in earlier rounds have
        // been shown again by then.
        for (const SCase& other : arrCases) {
            if (other.m_nId != c.m_nId) {
                EXPECT_TRUE(other.m_fnBar()->isVisible()) << other.m_nId;
            }
        }
        // Shown again, it is shown again at the next start.
        Command(c.m_nId)->trigger();
        CloseAndReopen();
        EXPECT_TRUE(c.m_fnBar()->isVisible());
    }
}

// A record of the wrong length must not decide the size of the window.
TEST_F(MainFrame, DamagedPlacementIsIgnored)
{
    DestroyFrame();
    {
        CSettingsStore store(m_dir.filePath(QStringLiteral("settings.ini")));
        // 43 bytes is one short of the 44 that a saved placement has.
        store.WriteProfileBinary("Settings", "WindowPos", QByteArray(43, '\x01'));
    }
    OpenFrame();
    // The window still opens at no less than its minimum size.
    EXPECT_GE(Frame().width(), 600);
    EXPECT_GE(Frame().height(), 400);
}

TEST_F(MainFrame, CannotBeMadeSmallerThan600By400)
{
    EXPECT_EQ(Frame().minimumSize(), QSize(600, 400));
    // Both sides are asked for below the limit, so each has to be raised to its minimum.
    Frame().resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(Frame().size(), QSize(600, 400));
}

TEST_F(MainFrame, MinimizingWithoutANotificationAreaMinimizes)
{
    // Where a notification area exists, minimizing may hide the window there instead, and the
    // checks below would not apply.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this platform has a notification area";
    // The option to minimize to the notification area is on, so the window stays reachable only
    // because the missing area is taken into account.
    ASSERT_TRUE(Frame().Tray().MinimizeToTray());
    Frame().showMinimized();
    PumpFor(50);
    EXPECT_TRUE(Frame().isMinimized());
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_FALSE(Frame().Tray().IsHiddenInTray());
    EXPECT_FALSE(Frame().Tray().IsTrayIconShown());
    Frame().showNormal();
    PumpFor(10);
    EXPECT_FALSE(Frame().isMinimized());
    EXPECT_TRUE(Frame().isVisible());
}

TEST_F(MainFrame, BannerGrowsWhenNarrow)
{
    auto* pBanner = Frame().findChild<CBannerBar*>();
    ASSERT_NE(pBanner, nullptr);
    EXPECT_EQ(pBanner->Text(), "Velinto (Server)");
    // The text wraps at 60 pixels and so needs more height than at 1000.
    EXPECT_GT(pBanner->heightForWidth(60), pBanner->heightForWidth(1000));

    // Resizes the frame, gives the layout time to settle and returns the height the banner really
    // got, as opposed to the one it asks for.
    const auto BannerHeightAt = [&](int nWidth) {
        Frame().resize(nWidth, 500);
        PumpUntil([&] { return Frame().width() == nWidth; }, 1000);
        PumpFor(20);
        return pBanner->height();
    };
    // In the window: the longest text that still fits on one line at the wide size.
    BannerHeightAt(790);
    // The banner's own width is measured, as it need not equal the width of the frame.
    const int nWideWidth = pBanner->width();
    const int nOneLine = pBanner->heightForWidth(nWideWidth);
    QString strText = pBanner->Text();
    // Adds one word at a time until the text would need a second line. Fitting the text to the
    // font in use makes the test independent of the fonts on the machine.
    for (const char* pszWord : {"relays", "chat", "between", "the", "clients", "connected", "to",
                                "it", "and", "keeps", "their", "logs"}) {
        const QString strLonger = strText + ' ' + QLatin1String(pszWord);
        pBanner->SetText(strLonger);
        if (pBanner->heightForWidth(nWideWidth) > nOneLine)
            break;
        strText = strLonger;
    }
    // After a break the banner still holds the text that was one word too long, so the last
    // fitting one is put back.
    pBanner->SetText(strText);
    const int nWide = BannerHeightAt(790);
    EXPECT_EQ(nWide, nOneLine);
    const int nNarrow = BannerHeightAt(600);
    // Makes sure that the text really wraps at the narrow width; otherwise the next check would
    // pass without testing any growth.
    ASSERT_GT(pBanner->heightForWidth(pBanner->width()), nOneLine) << strText.toStdString();
    EXPECT_GE(nNarrow, pBanner->heightForWidth(pBanner->width()));
    // Widening the window again must give the extra height back.
    EXPECT_EQ(BannerHeightAt(790), nWide);
}

// Walks the focus round the three panes in both directions and checks at each stop which splitter
// the Split command takes hold of.
TEST_F(MainFrame, PaneKeysAndSplitFollowTheActiveViewOfTheClientsTab)
{
    Tabs()->setCurrentIndex(1);
    ClientsListView()->setFocus();
    QApplication::processEvents();
    QAbstractItemView* pUsers = ClientsListView();
    QAbstractItemView* pDetails = ClientInfosView();
    QAbstractItemView* pHistory = ClientMessagesView();
    // The page of the tab is itself the outer splitter, and the inner one is the direct parent of
    // the details view.
    auto* pOuter = qobject_cast<QSplitter*>(Tabs()->widget(1));
    auto* pInner = qobject_cast<QSplitter*>(pDetails->parentWidget());
    ASSERT_NE(pOuter, nullptr);
    ASSERT_NE(pInner, nullptr);
    ASSERT_NE(pOuter, pInner);

    // Next goes from users to details to history and wraps to users; Previous runs the other way
    // and wraps as well. Users belongs to the outer splitter, whose bar moves sideways, the other
    // two to the inner one, whose bar moves up and down.
    const struct
    {
        int m_nCommand;
        QAbstractItemView* m_pActive;
        QSplitter* m_pSplitter; // the one Split moves
        Qt::Key m_key;          // moves that splitter's bar
    } arrSteps[] = {
        {ID_NEXT_PANE, pDetails, pInner, Qt::Key_Down},
        {ID_NEXT_PANE, pHistory, pInner, Qt::Key_Down},
        {ID_NEXT_PANE, pUsers, pOuter, Qt::Key_Right},
        {ID_PREV_PANE, pHistory, pInner, Qt::Key_Down},
        {ID_PREV_PANE, pDetails, pInner, Qt::Key_Down},
        {ID_PREV_PANE, pUsers, pOuter, Qt::Key_Right},
    };
    for (const auto& step : arrSteps) {
        SCOPED_TRACE(testing::Message()
                     << step.m_nCommand << " to " << step.m_pActive->objectName().toStdString());
        Command(step.m_nCommand)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), step.m_pActive); // the active pane has the focus

        QSplitter* pOther = step.m_pSplitter == pOuter ? pInner : pOuter;
        // The sizes of both splitters are kept, to show that one moves and the other stays.
        const QList<int> lstBefore = step.m_pSplitter->sizes();
        const QList<int> lstOther = pOther->sizes();
        Command(ID_WINDOW_SPLIT)->trigger();
        // The key goes to the frame, not to the active pane: after the Split command, arrow keys
        // move the bar.
        QTest::keyClick(&Frame(), step.m_key);
        EXPECT_NE(step.m_pSplitter->sizes(), lstBefore);
        EXPECT_EQ(pOther->sizes(), lstOther);
        // Undoing the move also gives the next step the same starting sizes.
        QTest::keyClick(&Frame(), Qt::Key_Escape); // puts the bar back
        QApplication::processEvents();
        EXPECT_EQ(step.m_pSplitter->sizes(), lstBefore);
    }
}

TEST_F(MainFrame, UserDetailsPaneIs35PixelsHigh)
{
    Tabs()->setCurrentIndex(1);
    // Lets the layout of the newly shown tab finish before its height is read.
    QApplication::processEvents();
    EXPECT_EQ(ClientInfosView()->height(), 35);
}

namespace {

// A Qt message handler is a plain function that cannot capture anything, so the list reaches it
// through this pointer. While it is null, messages are dropped.
std::vector<QString>* g_pWarnings = nullptr;

void KeepWarning(QtMsgType, const QMessageLogContext&, const QString& strText)
{
    if (g_pWarnings)
        g_pWarnings->push_back(strText);
}

} // namespace

TEST_F(MainFrame, PrintSetupWorksOnThePdfOutputWithoutAWarning)
{
    std::vector<QString> arrWarnings;
    g_pWarnings = &arrWarnings;
    const QtMessageHandler pfnPrevious = qInstallMessageHandler(KeepWarning);
    bool bSeen = false;
    // Triggering the command does not return until the modal dialog closes, so the reaction is
    // queued beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&bSeen] {
        auto* pDialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        // A failed assertion leaves only this lambda, so the flag tells the test body whether the
        // dialog was found.
        bSeen = true;
        // Qt's own page setup dialog has no public access to this button, so it is found by its
        // object name.
        auto* pLandscape = pDialog->findChild<QRadioButton*>(QStringLiteral("landscape"));
        ASSERT_NE(pLandscape, nullptr);
        pLandscape->click();
        pDialog->accept();
    });
    Command(ID_FILE_PRINT_SETUP)->trigger();
    // The handler is put back before the pointer is cleared, and both happen before arrWarnings
    // goes out of scope.
    qInstallMessageHandler(pfnPrevious);
    g_pWarnings = nullptr;

    EXPECT_TRUE(bSeen);
    // Only warnings that name the dialog class fail the test; unrelated messages from the platform
    // are let through.
    for (const QString& strWarning : arrWarnings)
        EXPECT_FALSE(strWarning.contains(QStringLiteral("QPageSetupDialog")))
            << strWarning.toStdString();
    // The printer every print uses keeps the choice.
    EXPECT_EQ(Frame().Printer().outputFormat(), QPrinter::PdfFormat);
    // Read from the frame's printer after the dialog has closed, so this shows that accepting it
    // stored the choice.
    EXPECT_EQ(Frame().Printer().pageLayout().orientation(), QPageLayout::Landscape);
}
