// Page metrics, fonts, titles and the on-screen geometry that printing mirrors.

#include "FakeList.h"

#include "views/CListPrinter.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

struct SMetricsCase
{
    const char* m_pszName;
    CListPrinter::SDeviceMetrics m_device;
    int m_nRowWidth;
    int m_nRowHeight;
    int m_nAverageChar;
    int m_nScreenDpi;
    double m_dScaleX;
    double m_dScaleY;
    CListPrinter::SRect m_rectPage;
    int m_nLinesPerPage;
};

TEST(ListPrinterMetrics, FollowTheRowAndThePrinter)
{
    const SMetricsCase cases[] = {
        // 4800 / (565 + 84) = 7 across, 600 / 96 = 6 down; 6600 / (20 * 6) - 7 = 48 rows.
        {"whole scales", {4800, 6600, 600}, 565, 20, 7, 96, 7, 6, {28, 0, 685 - 56, 1100}, 48},
        {"one to one", {794, 1123, 96}, 565, 20, 7, 96, 1, 1, {28, 0, 794 - 56, 1123}, 49},
        // The row plus twelve characters is wider than the paper: the table is shrunk to fit.
        {"narrower than the row",
         {500, 1000, 96},
         565,
         20,
         7,
         96,
         500.0 / 649,
         1,
         {28, 0, 649 - 56, 1000},
         43},
        // A printer coarser than the screen: one layout unit is still one screen pixel.
        {"coarser than the screen",
         {600, 800, 72},
         400,
         20,
         7,
         96,
         1,
         0.75,
         {28, 0, 600 - 56, 1066},
         46},
        // Fewer than eight rows fit: one row per page all the same.
        {"fewer than eight rows fit", {794, 100, 96}, 565, 20, 7, 96, 1, 1, {28, 0, 738, 100}, 1},
        {"no usable sizes", {0, 0, 0}, 0, 0, 0, 0, 1, 1, {0, 0, 0, 0}, 1},
    };
    for (const SMetricsCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        CListPrinter::SListGeometry geometry;
        geometry.m_nRowWidth = c.m_nRowWidth;
        geometry.m_nRowHeight = c.m_nRowHeight;
        geometry.m_nAverageCharWidth = c.m_nAverageChar;
        geometry.m_nScreenDpiY = c.m_nScreenDpi;
        const CListPrinter::SPageMetrics m = CListPrinter::ComputePageMetrics(c.m_device, geometry);
        EXPECT_DOUBLE_EQ(m.m_dScaleX, c.m_dScaleX);
        EXPECT_DOUBLE_EQ(m.m_dScaleY, c.m_dScaleY);
        EXPECT_EQ(m.m_rectPage.m_nLeft, c.m_rectPage.m_nLeft);
        EXPECT_EQ(m.m_rectPage.m_nTop, 0);
        EXPECT_EQ(m.m_rectPage.m_nRight, c.m_rectPage.m_nRight);
        EXPECT_EQ(m.m_rectPage.m_nBottom, c.m_rectPage.m_nBottom);
        EXPECT_EQ(m.m_nLineHeight, std::max(1, c.m_nRowHeight));
        EXPECT_EQ(m.m_nLinesPerPage, c.m_nLinesPerPage);
    }
}

TEST(ListPrinterFonts, TitleFontIsBoldAndSizedFromTheListFont)
{
    struct SCase
    {
        int m_nListPixels;
        int m_nExpectedPixels; // 0: a line height of 22 - list pixels
    } cases[] = {{11, 0}, {16, 0}, {22, 22}, {30, 8}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_nListPixels);
        QFont list(QStringLiteral("DejaVu Sans"));
        list.setPixelSize(c.m_nListPixels);
        const QFont title = CListPrinter::TitleFontFor(list);
        EXPECT_TRUE(title.bold());
        EXPECT_EQ(title.family(), list.family());
        if (c.m_nExpectedPixels > 0) {
            EXPECT_EQ(title.pixelSize(), c.m_nExpectedPixels);
        } else {
            EXPECT_NEAR(QFontMetricsF(title).height(), 22 - c.m_nListPixels, 1.0);
        }
    }
}

TEST(ListPrinterTitles, PageTitlesAndFooter)
{
    EXPECT_EQ(CListPrinter::PageTitle("Server communication"),
              "Velinto (Server) - Server communication");
    EXPECT_EQ(CListPrinter::HistoryPageTitle("alice", "User IP:1.2.3.4, Port:5"),
              "Velinto (Server) - Client:alice: User IP:1.2.3.4, Port:5");
    EXPECT_EQ(CListPrinter::HistoryPageTitle("", "d"), "Velinto (Server) - Client:: d");
    EXPECT_EQ(CListPrinter::FooterText(0).size(), 19); // "%m/%d/%Y %H:%M:%S"
}

TEST(ListPrinterGeometry, MirrorsTheListOnTheScreen)
{
    const CFakeList list("Server communication", {"Time", "From", "Message"},
                         {{"t0", "ann", "hello"}, {"t1", "bob", "hi"}});
    CFakeListView view(list, {130, 100, 335});
    view.resize(300, 200); // narrower than the row: scrolled sideways below
    const CListPrinter::SListGeometry plain = CListPrinter::GeometryOf(view);
    EXPECT_EQ(plain.m_arrColumnOrder, QList<int>({0, 1, 2}));
    EXPECT_EQ(plain.m_arrColumnWidths, QList<int>({130, 100, 335}));
    EXPECT_EQ(plain.m_nRowWidth, 565);
    EXPECT_EQ(plain.m_nRowHeight, 20);
    EXPECT_GT(plain.m_nHeaderHeight, 0);
    EXPECT_EQ(plain.m_nTextLeft, 0); // no image in the first column
    EXPECT_EQ(plain.m_nTextRight, 130);
    EXPECT_EQ(plain.m_fontList.pixelSize(), QFontInfo(view.font()).pixelSize());
    EXPECT_GT(plain.m_nAverageCharWidth, 0);

    view.horizontalScrollBar()->setValue(200);
    const CListPrinter::SListGeometry scrolled = CListPrinter::GeometryOf(view);
    EXPECT_EQ(scrolled.m_nTextLeft, plain.m_nTextLeft);
    EXPECT_EQ(scrolled.m_nRowWidth, plain.m_nRowWidth);

    // An image in the first column moves its text right; moved columns print in display order.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    view.m_model.item(0, 0)->setIcon(QIcon(pixmap));
    view.horizontalHeader()->moveSection(2, 1);
    const CListPrinter::SListGeometry moved = CListPrinter::GeometryOf(view);
    EXPECT_EQ(moved.m_arrColumnOrder, QList<int>({0, 2, 1}));
    EXPECT_GT(moved.m_nTextLeft, 16);
    EXPECT_LT(moved.m_nTextLeft, 130);
}

} // namespace

namespace {

// The columns of a page band that hold ink, as [first, last]; {-1, -1} when blank.
std::pair<int, int> InkAcross(const QImage& page, int nTop, int nBottom)
{
    int nFirst = -1;
    int nLast = -1;
    for (int y = std::max(0, nTop); y < std::min(page.height(), nBottom); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 128) {
                nFirst = nFirst < 0 ? x : std::min(nFirst, x);
                nLast = std::max(nLast, x);
            }
        }
    }
    return {nFirst, nLast};
}

TEST(ListPrinterPage, LettersKeepTheirShapeWhileTheTableWidensToThePage)
{
    struct SCase
    {
        const char* m_pszName;
        QList<int> m_arrWidths;
    };
    // A narrow list is widened far more across than down; a wide one about as much.
    const SCase cases[] = {{"the one-column users list", {130}}, {"a log", {130, 100, 335}}};
    const QString strCell = QStringLiteral("MWMWMWMW");
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        QStringList lstColumns;
        QStringList lstRow;
        for (qsizetype i = 0; i < c.m_arrWidths.size(); ++i) {
            lstColumns << QStringLiteral("Column");
            lstRow << strCell;
        }
        const CFakeList list("Users", lstColumns, {lstRow});
        CFakeListView view(list, c.m_arrWidths);
        // A 600 dpi page, 8 by 11 inches.
        QImage page(4800, 6600, QImage::Format_RGB32);
        page.setDotsPerMeterX(qRound(600 / 0.0254));
        page.setDotsPerMeterY(qRound(600 / 0.0254));
        page.fill(Qt::white);

        CListPrinter printer;
        ASSERT_TRUE(printer.PreparePrinting(page, list, CListPrinter::GeometryOf(view)));
        printer.BeginPrinting(page, QStringLiteral("Title"), QStringLiteral("Footer"));
        const CListPrinter::SPageMetrics& m = printer.Metrics();
        {
            QPainter painter(&page);
            printer.PrintPage(painter, 1);
        }
        // The first row's band, inside its rules.
        const CListPrinter::SListGeometry geometry = CListPrinter::GeometryOf(view);
        const int nRowTop = 2 * m.m_nLineHeight + geometry.m_nHeaderHeight;
        const int nFirst = InkAcross(page, qRound((nRowTop + 3) * m.m_dScaleY),
                                     qRound((nRowTop + m.m_nLineHeight - 3) * m.m_dScaleY))
                               .first;
        ASSERT_GE(nFirst, 0);
        // The first cell's text is as wide as the font makes it at the scale down.
        const double dExpected =
            QFontMetricsF(printer.BodyFont(), &page).horizontalAdvance(strCell) * m.m_dScaleY;
        const int nColumnRight = qRound((m.m_rectPage.m_nLeft + c.m_arrWidths[0]) * m.m_dScaleX);
        // Only the first column's ink, which starts where the table starts.
        const auto [nCellFirst, nCellLast] = InkAcross(
            page.copy(0, 0, nColumnRight, page.height()), qRound((nRowTop + 3) * m.m_dScaleY),
            qRound((nRowTop + m.m_nLineHeight - 3) * m.m_dScaleY));
        EXPECT_NEAR(nCellLast - nCellFirst, dExpected, dExpected * 0.25);
        // Positions across keep the page's scale: the second column starts where the first
        // one's width, scaled across, ends.
        if (c.m_arrWidths.size() > 1) {
            const int nSecond =
                InkAcross(page.copy(nColumnRight, 0, page.width() - nColumnRight, page.height()),
                          qRound((nRowTop + 3) * m.m_dScaleY),
                          qRound((nRowTop + m.m_nLineHeight - 3) * m.m_dScaleY))
                    .first;
            EXPECT_GE(nSecond, 0);
            EXPECT_LT(nSecond, 10 * m.m_dScaleY);
        }
    }
}

} // namespace
