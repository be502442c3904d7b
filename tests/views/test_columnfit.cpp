// Columns that show times and headings are wide enough for their whole text in the view's
// font, and a width the operator chose stays as chosen.

#include "TestHelpers.h"
#include "platform/CSettingsStore.h"
#include "views/CClientMessagesView.h"
#include "views/CClientsComView.h"
#include "views/CServerComView.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Builds the log views and the message history on temporary settings, lets queued work run, and
// checks the header's section sizes against widths measured here from the fonts. A table of cases
// varies what was stored before the start and what happens while a row is shown, and is run for
// both log views. Stored widths have to be written before a view is built, and a turn of the event
// loop has to pass before the sizes are read.
constexpr int kTime = CLogModel::ColumnTime;
constexpr int kFrom = CLogModel::ColumnFrom;
const QByteArray kLongTime = "12/28/2026 22:58:58";

// Room the cell needs for its picture and text, measured apart from the view's own code.
int CellNeed(const QTableView& view, const QString& strText)
{
    // Leaves out margins and spacing, so this is a lower bound. The checks therefore ask for at
    // least this width, not for an exact one.
    return view.fontMetrics().horizontalAdvance(strText) + view.iconSize().width();
}

// Measured in the header's own font, which may differ from that of the cells.
int HeadingNeed(const CLogView& view, int nColumn)
{
    const QHeaderView* pHeader = view.horizontalHeader();
    return pHeader->fontMetrics().horizontalAdvance(
        view.model()->headerData(nColumn, Qt::Horizontal).toString());
}

// Doubling the size makes a column that was fitted to the old font clearly too narrow, so a
// missing new fit can't go unnoticed.
void GrowFont(QWidget& widget)
{
    QFont font = widget.font();
    font.setPointSizeF(font.pointSizeF() * 2);
    widget.setFont(font);
}

// One history of the time column. Either it has to fit its text at the end, or it has to keep
// exactly the width given.
struct SFitCase
{
    const char* m_pszName;
    int m_nStoredTime;                         // -2: nothing stored
    std::function<void(CLogView&)> m_fnDuring; // what happens while the rows are shown
    bool m_bTimeFits;                          // else the time column keeps m_nKeptWidth
    int m_nKeptWidth;
};

// A stored 130 equals the built-in width, so it does not count as the operator's choice and the
// column is fitted. A stored 90 does count and holds even when the font doubles.
const SFitCase kFitCases[] = {
    {"first run", -2, {}, true, 0},
    {"the built-in width stored by a session with empty logs", 130, {}, true, 0},
    {"a font that grows after start", -2, GrowFont, true, 0},
    {"stored as the operator dragged it", 90, {}, false, 90},
    {"stored as dragged, then the font grows", 90, GrowFont, false, 90},
    {"dragged in this session, then the font grows", -2,
     [](CLogView& view) {
         // Resizing the section stands for a drag with the mouse. The 70 must then survive both
         // the larger font and the reload of the titles.
         view.horizontalHeader()->resizeSection(kTime, 70);
         GrowFont(view);
         view.ReloadTitles();
     },
     false, 70},
};

TEST(ColumnFit, TimeAndHeadingsShowWholeUnlessTheOperatorSizedThem)
{
    for (const bool bServer : {true, false}) {
        for (const SFitCase& row : kFitCases) {
            SCOPED_TRACE(testing::Message()
                         << (bServer ? "server: " : "clients: ") << row.m_pszName);
            QTemporaryDir dir;
            CSettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
            const QString strSection =
                QString::fromLatin1(bServer ? CServerComView::kSection : CClientsComView::kSection);
            // Only the time column gets a stored width, so the other columns start as on a first
            // run.
            if (row.m_nStoredTime != -2) {
                settings.WriteProfileInt(strSection, QStringLiteral("Column Count"), 3);
                settings.WriteProfileInt(strSection, QStringLiteral("Column 0"), row.m_nStoredTime);
            }
            std::unique_ptr<CLogView> pView;
            if (bServer)
                pView = std::make_unique<CServerComView>(settings);
            else
                pView = std::make_unique<CClientsComView>(settings);
            pView->AddEntry(MakeEntry("Server", -1, "Server started", kLongTime));
            // Lets the queued entry reach the rows, so that the step below meets a view that
            // already shows one.
            NextTurn();
            // An empty function tests as false; those cases change nothing while the row is shown.
            if (row.m_fnDuring)
                row.m_fnDuring(*pView);
            // Gives a fit queued by the font change its turn before the sizes are read.
            NextTurn();

            const QHeaderView* pHeader = pView->horizontalHeader();
            if (row.m_bTimeFits) {
                EXPECT_GE(pHeader->sectionSize(kTime),
                          CellNeed(*pView, QString::fromLatin1(kLongTime)));
                EXPECT_GE(pHeader->sectionSize(kTime), HeadingNeed(*pView, kTime));
            } else {
                EXPECT_EQ(pHeader->sectionSize(kTime), row.m_nKeptWidth);
            }
            // No case sizes this column, so it has to fit its heading and text in all of them,
            // also where the time column is held.
            EXPECT_GE(pHeader->sectionSize(kFrom), HeadingNeed(*pView, kFrom));
            EXPECT_GE(pHeader->sectionSize(kFrom), CellNeed(*pView, QStringLiteral("Server")));
        }
    }
}

TEST(ColumnFit, AFittedWidthStoredAtCloseIsFittedAgainNextRun)
{
    QTemporaryDir dir;
    CSettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    {
        // Closing this view is what stores the fitted width that the second one finds.
        CServerComView view(settings); // a session that never showed a line
    }
    CServerComView view(settings);
    // The next run's font is larger: the stored width must not pin the column.
    GrowFont(view);
    view.AddEntry(MakeEntry("Server", -1, "Server started", kLongTime));
    NextTurn();
    NextTurn();
    EXPECT_GE(view.horizontalHeader()->sectionSize(kTime),
              CellNeed(view, QString::fromLatin1(kLongTime)));
}

// Before any row arrives, a view's time column already holds a whole time stamp.
TEST(ColumnFit, TimeColumnsHoldATimeStampBeforeAnyRow)
{
    QTemporaryDir dir;
    CSettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    CServerComView server(settings);
    CClientsComView clients(settings);
    CClientMessagesView messages(settings);
    // The time is column 0 in all three views, so they can be checked through their common base.
    for (CReportView* pView : std::initializer_list<CReportView*>{&server, &clients, &messages}) {
        SCOPED_TRACE(pView->metaObject()->className());
        // Grown after the view is built, so the width chosen at the start is not enough and the
        // column has to be fitted again with no row to trigger it.
        GrowFont(*pView);
        NextTurn();
        EXPECT_EQ(pView->model()->rowCount(), 0);
        EXPECT_GE(pView->horizontalHeader()->sectionSize(0),
                  CellNeed(*pView, QString::fromLatin1(kLongTime)));
    }
}

} // namespace
