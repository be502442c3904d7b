// The two log views: list properties, rows, titles after a language switch, and the empty-list
// notice in the current language.

#include "TestHelpers.h"
#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "views/CClientsComView.h"
#include "views/CColumnFitter.h"
#include "views/CServerComView.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Runs CLogView in its server and clients forms, checking list properties, clearing, selection,
// language change and painting. MakeView builds either form on the fixture's temporary settings
// file and fake icons; a view is local to its test, so it is gone before the fixture objects it
// was given. Entries count for HasRows at once but become rows at the next turn. A language switch
// takes two steps, SetCurrent and then ReloadTitles. The painting tests show the view, grab it and
// compare pixels.
class LogView : public ::testing::Test
{
protected:
    // The current module is shared by all tests of the process. TearDown runs even when an ASSERT
    // ends a test early, so a module set there does not stay current for the next one.
    void TearDown() override { CResourceModule::SetCurrent(nullptr); }

    std::unique_ptr<CLogView> MakeView(bool bServer)
    {
        if (bServer)
            return std::make_unique<CServerComView>(m_settings, m_icons.Provider());
        return std::make_unique<CClientsComView>(m_settings, m_icons.Provider());
    }

    // Order matters: m_settings takes its path from m_dir while being constructed, and the reverse
    // order of destruction removes the directory only after the settings object is gone.
    QTemporaryDir m_dir;
    CSettingsStore m_settings{m_dir.filePath(QStringLiteral("settings.ini"))};
    CFakeIcons m_icons;
};

QStringList Titles(const CLogView& view)
{
    QStringList titles;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        titles << view.model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// The band across the middle of the viewport, where the empty-list notice goes.
QImage CentreBand(CLogView& view)
{
    view.resize(600, 300);
    view.show();
    NextTurn();
    const QImage image = view.grab().toImage();
    // geometry() is in the view's coordinates, as is the grabbed image, so the centre already
    // allows for the header above the viewport.
    const QRect viewport = view.viewport()->geometry();
    const QRect band(viewport.center().x() - 200, viewport.center().y() - 12, 400, 24);
    return image.copy(band);
}

bool HasInk(const QImage& band, const QColor& background)
{
    for (int y = 0; y < band.height(); ++y) {
        for (int x = 0; x < band.width(); ++x) {
            if (band.pixelColor(x, y).rgb() != background.rgb())
                return true;
        }
    }
    return false;
}

TEST_F(LogView, IsAReadOnlySingleSelectionReportList)
{
    for (const bool bServer : {true, false}) {
        SCOPED_TRACE(bServer ? "server" : "clients");
        const std::unique_ptr<CLogView> pView = MakeView(bServer);
        EXPECT_EQ(pView->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(pView->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(pView->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Rows keep the model's order, newest first; sorting by a column would undo it.
        EXPECT_FALSE(pView->isSortingEnabled());
        EXPECT_FALSE(pView->horizontalHeader()->isHidden());
        EXPECT_TRUE(pView->verticalHeader()->isHidden());
        EXPECT_EQ(pView->iconSize(), QSize(16, 16));
        EXPECT_EQ(Titles(*pView), (QStringList{"Time", "From", "Message"}));
        EXPECT_EQ(pView->SettingsSection(),
                  QString::fromLatin1(bServer ? "ServerComView" : "CClientsComView"));
    }
}

TEST_F(LogView, HasRowsFollowsEntriesAndClearingKeepsWidths)
{
    for (const bool bServer : {true, false}) {
        SCOPED_TRACE(bServer ? "server" : "clients");
        const std::unique_ptr<CLogView> pView = MakeView(bServer);
        EXPECT_FALSE(pView->HasRows());
        pView->AddEntry(MakeEntry("Server", -1, "Server started"));
        EXPECT_TRUE(pView->HasRows()); // queued for this turn already counts
        NextTurn();
        EXPECT_TRUE(pView->HasRows());
        EXPECT_EQ(pView->model()->rowCount(), 1);

        pView->horizontalHeader()->resizeSection(2, 222);
        pView->DeleteAllItems();
        EXPECT_FALSE(pView->HasRows());
        EXPECT_EQ(pView->model()->rowCount(), 0);
        // The Time column is at least 130 pixels wide, and wider if the fitter needs more: a
        // needed width of 118 gives 130, one of 145 gives 145.
        EXPECT_EQ(pView->horizontalHeader()->sectionSize(0),
                  std::max(130, pView->ColumnFitter()->NeededWidth(0)));
        EXPECT_EQ(pView->horizontalHeader()->sectionSize(2), 222);

        // A new run's first line arrives after the clearing.
        pView->AddEntry(MakeEntry("Server", -1, "Server started again"));
        NextTurn();
        ASSERT_EQ(pView->model()->rowCount(), 1);
        EXPECT_EQ(pView->Model().Entry(0).m_strText, QByteArray("Server started again"));
    }
}

TEST_F(LogView, SelectionStaysOnItsLineWhenNewLinesArrive)
{
    const std::unique_ptr<CLogView> pView = MakeView(false);
    pView->AddEntry(MakeEntry("ann", 1, "picked"));
    NextTurn();
    pView->selectRow(0);
    pView->AddEntry(MakeEntry("bob", 2, "newer"));
    pView->AddEntry(MakeEntry("bob", 2, "newest"));
    NextTurn();
    const QModelIndexList rows = pView->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    // The two later lines go in as rows 0 and 1, which moves the picked one from 0 to 2. The
    // selection follows because the model announces an insertion; a model reset would clear it.
    EXPECT_EQ(rows.front().row(), 2);
    EXPECT_EQ(pView->Model().Entry(2).m_strText, QByteArray("picked"));
}

TEST_F(LogView, ReloadTitlesTakesTheCurrentLanguageAndKeepsRowsAndWidths)
{
    // The module must outlive its use as the current one: SetCurrent gets a bare pointer and the
    // unique_ptr here stays the owner.
    const std::unique_ptr<CResourceModule> pFrench = CResourceModule::Load(
        QStringLiteral(TEST_VIEWS_MODULE_FILE), QStringLiteral(":/module/viewtest"));
    ASSERT_NE(pFrench, nullptr);
    for (const bool bServer : {true, false}) {
        SCOPED_TRACE(bServer ? "server" : "clients");
        const std::unique_ptr<CLogView> pView = MakeView(bServer);
        const int nTimeWidth = pView->horizontalHeader()->sectionSize(0);
        pView->horizontalHeader()->resizeSection(1, 77);
        pView->AddEntry(MakeEntry("ann", 3, "hello"));
        NextTurn();

        CResourceModule::SetCurrent(pFrench.get());
        pView->ReloadTitles();
        // "Message" is the same word in both languages, so the first two titles show the switch.
        EXPECT_EQ(Titles(*pView), (QStringList{"Temps", "De", "Message"}));
        EXPECT_EQ(pView->horizontalHeader()->sectionSize(0), nTimeWidth);
        EXPECT_EQ(pView->horizontalHeader()->sectionSize(1), 77);
        // No step here resizes column 2, so 335 is its starting width, unchanged by the reload.
        EXPECT_EQ(pView->horizontalHeader()->sectionSize(2), 335);
        ASSERT_EQ(pView->model()->rowCount(), 1);
        EXPECT_EQ(pView->model()->data(pView->model()->index(0, 2)).toString(),
                  QStringLiteral("hello"));

        // Also puts the language back for the clients pass, whose view would otherwise start in
        // French.
        CResourceModule::SetCurrent(nullptr);
        pView->ReloadTitles();
        EXPECT_EQ(Titles(*pView), (QStringList{"Time", "From", "Message"}));
    }
}

TEST_F(LogView, EmptyNoticeIsInTheCurrentLanguage)
{
    const std::unique_ptr<CResourceModule> pFrench = CResourceModule::Load(
        QStringLiteral(TEST_VIEWS_MODULE_FILE), QStringLiteral(":/module/viewtest"));
    ASSERT_NE(pFrench, nullptr);
    const std::unique_ptr<CLogView> pView = MakeView(true);
    const QImage english = CentreBand(*pView);
    CResourceModule::SetCurrent(pFrench.get());
    pView->ReloadTitles();
    const QImage french = CentreBand(*pView);
    // A blank French band would differ from the English one too, so the notice has to be seen as
    // well as differ.
    EXPECT_TRUE(HasInk(french, pView->palette().color(QPalette::Base)));
    EXPECT_NE(english, french);
}

TEST_F(LogView, FloodOnAShownViewKeepsEveryLine)
{
    constexpr int kEntries = 100000;
    const std::unique_ptr<CLogView> pView = MakeView(false);
    pView->resize(600, 300);
    pView->show();
    NextTurn();
    CInsertRecorder recorder(*pView->model());
    for (int i = 0; i < kEntries; ++i)
        pView->AddEntry(MakeEntry("flooder", 0, QByteArray::number(i)));
    NextTurn();
    EXPECT_EQ(recorder.m_arrInserts.size(), 1u);
    ASSERT_EQ(pView->model()->rowCount(), kEntries);
    EXPECT_EQ(pView->Model().Entry(0).m_strText, QByteArray::number(kEntries - 1));
    EXPECT_EQ(pView->Model().Entry(kEntries - 1).m_strText, QByteArray("0"));
    EXPECT_FALSE(pView->grab().isNull());
    EXPECT_EQ(pView->indexAt(QPoint(5, 5)).row(), 0); // the newest line is shown on top
}

} // namespace

// Rows are picked whole: the focus frame goes around the current row, not one of its cells.
TEST_F(LogView, FocusFrameSurroundsTheWholeRow)
{
    const std::unique_ptr<CLogView> pView = MakeView(true);
    pView->AddEntry(MakeEntry("Server", -1, "Server started"));
    pView->AddEntry(MakeEntry("Server", -1, "Server stopped"));
    NextTurn();
    pView->resize(700, 200);
    pView->show();
    pView->activateWindow();
    // Only an active window can hold keyboard focus, and without focus there would be no frame to
    // measure.
    ASSERT_TRUE(QTest::qWaitForWindowActive(pView.get()));
    // Focus is given as if by Tab, since some styles draw the frame only after a keyboard focus
    // change.
    pView->setFocus(Qt::TabFocusReason);
    pView->setCurrentIndex(pView->model()->index(0, CLogModel::ColumnFrom));
    // Making a row current also selects it; clearSelection removes the selection but leaves the
    // current index, which the frame follows.
    pView->clearSelection(); // the frame on the plain background is easiest to find
    NextTurn();
    const QImage image = pView->viewport()->grab().toImage();
    // visualRect covers a single cell in viewport coordinates; joining the first and last columns
    // also takes in the From cell between them.
    const QRect rcRow = pView->visualRect(pView->model()->index(0, 0))
                            .united(pView->visualRect(pView->model()->index(0, 2)));
    const QRgb base = pView->palette().color(QPalette::Base).rgb();
    // What the frame drew: pixels of the row's top edge that are not the background.
    const auto fnMarked = [&](int x0, int x1) {
        int nMarked = 0;
        for (int x = x0; x < x1; ++x)
            nMarked += image.pixel(x, rcRow.top()) != base;
        return nMarked;
    };
    const int nTimeRight = pView->horizontalHeader()->sectionSize(0);
    // Over the Time and Message cells too, not only over the current (From) cell.
    EXPECT_GT(fnMarked(2, nTimeRight - 2), (nTimeRight - 4) / 2);
    const int nMessageLeft = nTimeRight + pView->horizontalHeader()->sectionSize(1);
    EXPECT_GT(fnMarked(nMessageLeft + 2, rcRow.right() - 2),
              (rcRow.right() - nMessageLeft - 4) / 2);
}
