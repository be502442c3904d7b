/*
 * Prints a list as the table seen on the screen, stretched to the page. Print measures the view
 * and counts pages, lets the operator choose printer and range, measures again for the chosen
 * printer, then paints the pages one by one. Layout is done in units of screen pixels, which
 * ComputePageMetrics relates to printer pixels. The steps share members, so the order is fixed:
 * PreparePrinting stores list, geometry and row count, BeginPrinting adds titles, fonts and rows,
 * PrintPage reads them all, and EndPrinting drops fonts and rows.
 */
#include "views/CListPrinter.h"

#include "platform/CResourceModule.h"
#include "platform/ResourceIds.h"
#include "platform/TextFormat.h"
#include "platform/TimeFormat.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace {

// Room beside the table: twelve average characters in all, four of them left of the rules.
constexpr int kSpareChars = 12;
constexpr int kLeftChars = 4;
constexpr int kRightChars = 8;
// Lines of a page that hold no rows: title, headings, footer and the space between them.
constexpr int kLinesBesideRows = 7;
// Height values are added to in the convention of a negative character height.
constexpr int kTitleHeightAdded = 22;

// Titles and footers may run past their box, while cells, without TextDontClip, are cut at its
// edge.
constexpr int kBandFlags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
constexpr int kCellFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

// A scale as a fraction: the whole-number quotient of two pixel counts, or the exact
// fraction where that quotient would be 0.
struct SRatio
{
    qint64 m_nNum = 1;
    qint64 m_nDen = 1;

    // Multiplied before dividing, in 64 bits, so a fraction such as 600/1000 loses nothing early:
    // 300 pixels give 300 * 1000 / 600 = 500 units.
    double Value() const { return static_cast<double>(m_nNum) / static_cast<double>(m_nDen); }
    // A length in printer pixels to layout units, truncated.
    int Divide(qint64 nPixels) const { return static_cast<int>(nPixels * m_nDen / m_nNum); }
};

// 5000 over 800 gives 6, not 6.25: rounding down makes the page slightly wider in layout units, so
// the table still fits. 600 over 1000 would give 0 and stays a fraction. A size that is not
// positive gives 1/1, which keeps Divide from dividing by zero.
SRatio Scale(int nNumerator, int nDenominator)
{
    if (nNumerator <= 0 || nDenominator <= 0)
        return {};
    if (nNumerator >= nDenominator)
        return {nNumerator / nDenominator, 1};
    return {nNumerator, nDenominator};
}

QRect Box(int nLeft, int nTop, int nRight, int nBottom)
{
    return QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
}

// Null for a view that is neither table nor tree; GeometryOf then treats it as a single column.
const QHeaderView* HeaderOf(const QAbstractItemView& view)
{
    if (const auto* pTable = qobject_cast<const QTableView*>(&view))
        return pTable->horizontalHeader();
    if (const auto* pTree = qobject_cast<const QTreeView*>(&view))
        return pTree->header();
    return nullptr;
}

// Takes the first source that yields a positive height: the first row as shown, the table's
// default row height, the view's size hint, and at last the font height plus 4. The first row
// stands for all, since pages are laid out with one line height.
int RowHeightOf(const QAbstractItemView& view)
{
    const QAbstractItemModel* pModel = view.model();
    const auto* pTable = qobject_cast<const QTableView*>(&view);
    if (pModel && pModel->rowCount() > 0) {
        const int nHeight =
            pTable ? pTable->rowHeight(0) : view.visualRect(pModel->index(0, 0)).height();
        if (nHeight > 0)
            return nHeight;
    }
    if (pTable && pTable->verticalHeader()->defaultSectionSize() > 0)
        return pTable->verticalHeader()->defaultSectionSize();
    const int nHint = view.sizeHintForRow(0);
    return nHint > 0 ? nHint : view.fontMetrics().height() + 4;
}

} // namespace

CListPrinter::EResult CListPrinter::Print(QPrinter& printer, const IListSource& source,
                                          const QAbstractItemView& view, const TitleFn& fnTitle,
                                          QWidget* pDialogParent)
{
    if (!source.HasRows()) {
        ListOutput::ShowMessage(m_fnShowMessage, QMessageBox::Warning, LoadString(IDS_EMPTY_PRINT),
                                pDialogParent);
        return EResult::Empty;
    }
    // Done before the dialog because the page count sets the range it offers.
    if (!PreparePrinting(printer, source, GeometryOf(view)))
        return EResult::Empty;

    const int nLastPage = PageCount();
    const QString strJobName = fnTitle ? fnTitle() : PageTitle(source.ListTitle());
    printer.setDocName(strJobName);
    // Where no printer exists the output is a PDF file; each job offers one named after its
    // own list, in the folder of the last job (the documents folder at first).
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        QString strPath = DefaultPdfPath(source.ListTitle());
        if (const QString strLast = printer.outputFileName(); !strLast.isEmpty())
            strPath = QFileInfo(strLast).dir().filePath(QFileInfo(strPath).fileName());
        printer.setOutputFileName(strPath);
    }
    // The printer object may still carry the range of an earlier job, so it is reset before the
    // dialog shows it.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, nLastPage);
    const bool bConfirmed = m_fnPrintDialog ? m_fnPrintDialog(printer, nLastPage)
                                            : RunPrintDialog(printer, nLastPage, pDialogParent);
    if (!bConfirmed)
        return EResult::Cancelled;

    // The operator may have changed printer, paper or orientation, so the metrics are computed
    // again and the page count below can differ from nLastPage. Title and time are fetched once
    // here, which gives every page of the job the same ones.
    BeginPrinting(printer, fnTitle ? fnTitle() : PageTitle(source.ListTitle()),
                  FooterText(std::time(nullptr)));
    const int nPages = PageCount();
    int nFirst = 1;
    int nLast = nPages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        nFirst = std::max(1, printer.fromPage());
        // With 5 pages, a choice of 4 to 9 prints 4 and 5; an end before the start prints the
        // start page alone.
        nLast = std::min(nPages, std::max(printer.toPage(), nFirst));
    }
    QList<int> arrPages;
    for (int nPage = nFirst; nPage <= nLast; ++nPage)
        arrPages << nPage;
    // Reversed before the copies are laid out, so that each copy runs backwards too.
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(arrPages.begin(), arrPages.end());
    // Where the printer does not make the copies itself, each one is printed here.
    const int nCopies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QList<int> arrSequence;
    // Two copies of pages 1 and 2 give 1, 2, 1, 2 when collated and 1, 1, 2, 2 when not.
    if (nCopies == 1 || printer.collateCopies()) {
        for (int nCopy = 0; nCopy < nCopies; ++nCopy)
            arrSequence << arrPages;
    } else {
        for (int nPage : arrPages)
            arrSequence << QList<int>(nCopies, nPage);
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        // BeginPrinting has already run, so its fonts and rows are released on this way out as
        // well. The message needs a file name and is shown only when the output goes to a file.
        EndPrinting();
        if (!printer.outputFileName().isEmpty()) {
            ListOutput::ShowMessage(m_fnShowMessage, QMessageBox::Critical,
                                    ListOutput::CannotCreateMessage(printer.outputFileName()),
                                    pDialogParent);
        }
        return EResult::Failed;
    }
    for (qsizetype i = 0; i < arrSequence.size(); ++i) {
        // begin() has already opened the first page; a new one is asked for only between pages, or
        // the job would start with a blank sheet.
        if (i > 0)
            printer.newPage();
        PrintPage(painter, arrSequence[i]);
    }
    painter.end();
    EndPrinting();
    return EResult::Printed;
}

namespace {

// A Qt message handler is a plain function without state of its own, so the handler to pass
// messages on to is kept here.
QtMessageHandler g_pfnPreviousHandler = nullptr;

// Swallows that one warning only; everything else goes on to the previous handler, or to stderr
// when there is none.
void SkipNonNativeWarning(QtMsgType type, const QMessageLogContext& context, const QString& str)
{
    if (type == QtWarningMsg && str.startsWith(QLatin1String("QPageSetupDialog: Cannot be used")))
        return;
    if (g_pfnPreviousHandler)
        g_pfnPreviousHandler(type, context, str);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, str)));
}

} // namespace

void CListPrinter::PageSetup(QPrinter& printer, QWidget* pParent)
{
    // The dialog warns as it is made, then works on the PDF output all the same.
    g_pfnPreviousHandler = qInstallMessageHandler(SkipNonNativeWarning);
    QPageSetupDialog dialog(&printer, pParent);
    // The handler applies to the whole process, so it is put back as soon as the dialog is built,
    // before exec() runs the event loop.
    qInstallMessageHandler(g_pfnPreviousHandler);
    dialog.exec();
}

bool CListPrinter::PreparePrinting(const QPaintDevice& device, const IListSource& source,
                                   const SListGeometry& geometry)
{
    // Only the address is kept: the source must stay alive until the last page is printed, since
    // the column headings are read from it on each page.
    m_pList = &source;
    m_geometry = geometry;
    m_metrics = ComputePageMetrics(DeviceMetricsOf(device), m_geometry);
    m_nRowCount = static_cast<int>(source.RowTexts().size());
    return m_nRowCount > 0;
}

void CListPrinter::BeginPrinting(const QPaintDevice& device, const QString& strTitle,
                                 const QString& strFooter)
{
    m_strTitle = strTitle;
    m_strFooter = strFooter;
    m_fontBody = m_geometry.m_fontList;
    m_fontTitle = TitleFontFor(m_geometry.m_fontList);
    // The body font is sized in layout units, so its space is measured in them too.
    m_nSpaceWidth = QFontMetrics(m_fontBody, &device).horizontalAdvance(QLatin1Char(' '));
    m_metrics = ComputePageMetrics(DeviceMetricsOf(device), m_geometry);
    // A copy of the rows, taken once, so that all pages come from the same state of the list even
    // if it changes while printing.
    m_lstRows = m_pList ? m_pList->RowTexts() : QList<QStringList>();
}

void CListPrinter::PrintPage(QPainter& painter, int nPage)
{
    const int nLine = m_metrics.m_nLineHeight;
    // Paired with restore() at the end, so scale and shifts do not add up from page to page.
    painter.save();
    // One scale for both directions, so that letters keep their shape; positions and widths
    // across are stretched to the page by X().
    painter.scale(m_metrics.m_dScaleY, m_metrics.m_dScaleY);
    // Width 0 makes a cosmetic pen, one device pixel wide at any scale, so the rules stay thin.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBackground(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);

    // Pages count from 1, rows from 0: with 48 lines a page, page 2 prints rows 48 to 95, or fewer
    // at the end of the list.
    const int nFirst = (nPage - 1) * m_metrics.m_nLinesPerPage;
    const int nEnd = std::min(nFirst + m_metrics.m_nLinesPerPage, m_nRowCount);

    // From here on, 0 across is the left margin. The header comes first because it sets the title
    // font, which footer and column headings go on using.
    painter.translate(X(m_metrics.m_rectPage.m_nLeft), 0);
    PrintHeader(painter);
    PrintFooter(painter, nPage);

    painter.translate(0, 2 * nLine);
    // This also sets m_nColumnCount, without which PrintRow draws nothing, so it must come before
    // the rows.
    PrintColumnHeadings(painter);

    painter.setFont(m_fontBody);
    // Row nFirst starts where the column headings end on the screen; the rows below keep
    // their on-screen distance.
    for (int nRow = nFirst; nRow < nEnd; ++nRow)
        PrintRow(painter, nRow, m_geometry.m_nHeaderHeight + (nRow - nFirst) * nLine);
    painter.restore();
}

void CListPrinter::EndPrinting()
{
    // Metrics and row count are left alone, so PageCount() still answers after the job.
    m_fontTitle = QFont();
    m_fontBody = QFont();
    m_lstRows.clear();
}

int CListPrinter::PageCount() const
{
    const int nLines = std::max(1, m_metrics.m_nLinesPerPage);
    // Rounds up: with 48 lines a page, 48 rows give 95 / 48 = 1 page and 49 rows give 96 / 48 = 2.
    return (m_nRowCount + nLines - 1) / nLines;
}

void CListPrinter::PrintHeader(QPainter& painter) const
{
    const SRect& page = m_metrics.m_rectPage;
    const int nLine = m_metrics.m_nLineHeight;
    painter.setFont(m_fontTitle);
    for (int nOffset = 3; nOffset <= 5; ++nOffset)
        Rule(painter, nLine + nOffset);
    // The origin already lies at the left margin, so the title starts one more margin to the right
    // than the rules below it.
    painter.drawText(Box(X(page.m_nLeft), 0, X(page.m_nRight), nLine + 2),
                     Qt::AlignLeft | kBandFlags, m_strTitle);
}

void CListPrinter::PrintFooter(QPainter& painter, int nPage) const
{
    const SRect& page = m_metrics.m_rectPage;
    const int nLine = m_metrics.m_nLineHeight;
    // With a line of 20 and a page bottom of 1000, the rules lie at 960 to 962 and the text band
    // runs from 970 to 992. The time goes to its left end, the page number to its right.
    const int nY0 = page.m_nBottom - 2 * nLine;
    for (int nOffset = 0; nOffset <= 2; ++nOffset)
        Rule(painter, nY0 + nOffset);
    const int nTop = nY0 + nLine / 2;
    const int nBottom = nY0 + nLine + 2 + nLine / 2;
    // The total is that of the whole list, even when only a range of pages is printed.
    const QString strPage = QStringLiteral("Page %1 - %2").arg(nPage).arg(PageCount());
    painter.drawText(Box(X(page.m_nLeft), nTop, X(page.m_nRight), nBottom),
                     Qt::AlignRight | kBandFlags, strPage);
    painter.drawText(Box(0, nTop, X(page.m_nRight), nBottom), Qt::AlignLeft | kBandFlags,
                     m_strFooter);
}

void CListPrinter::PrintColumnHeadings(QPainter& painter)
{
    m_nColumnCount = static_cast<int>(m_geometry.m_arrColumnOrder.size());
    if (m_nColumnCount < 1)
        return;
    const QStringList lstTitles = m_pList ? m_pList->ColumnTitles() : QStringList();
    const int nLine = m_metrics.m_nLineHeight;
    int nLeft = 0;
    int nRight = 0;
    // Columns are visited in screen order, but width and title are looked up by the model's column
    // number. X() is applied to the running sums, not to single widths, so rounding errors do not
    // add up and neighbouring columns share a border.
    for (int nColumn : m_geometry.m_arrColumnOrder) {
        const int nWidth = m_geometry.m_arrColumnWidths.value(nColumn);
        nRight += nWidth;
        painter.drawText(Box(X(nLeft), 0, X(nRight), nLine), kCellFlags, lstTitles.value(nColumn));
        nLeft += nWidth;
    }
    Rule(painter, nLine);
}

void CListPrinter::PrintRow(QPainter& painter, int nRow, int nTop) const
{
    if (m_nColumnCount < 1)
        return;
    // A row that is missing, or has too few cells, yields empty texts instead of an invalid
    // access.
    const QStringList lstCells = m_lstRows.value(nRow);
    const int nBottom = nTop + m_metrics.m_nLineHeight;
    // The screen's positions stretched across; the spaces are the printed font's own.
    int nLeft = m_geometry.m_nTextLeft;
    // With a text start of 20 and columns of 100 and 60, the boxes run from 20 to 200 and from 120
    // to 260 before X(): nRight starts one first column ahead and stays ahead.
    int nRight = m_geometry.m_nTextRight;
    // Each box ends one first-column width past its own column, so a text wider than its
    // column is not cut at the column's border.
    for (int nColumn : m_geometry.m_arrColumnOrder) {
        const int nWidth = m_geometry.m_arrColumnWidths.value(nColumn);
        nRight += nWidth;
        const QRect box =
            Box(X(nLeft) + m_nSpaceWidth / 2, nTop, X(nRight) - m_nSpaceWidth, nBottom);
        if (box.width() > 0)
            painter.drawText(box, kCellFlags, lstCells.value(nColumn)); // clipped to the box
        nLeft += nWidth;
    }
    Rule(painter, nBottom);
}

void CListPrinter::Rule(QPainter& painter, int nY) const
{
    // The page's right edge is 8 characters short of the full width and the origin is shifted by
    // 4, so the rule leaves 4 characters free on either side.
    painter.drawLine(0, nY, X(m_metrics.m_rectPage.m_nRight), nY);
}

// The painter scales both directions by m_dScaleY, so this takes that factor out and puts
// m_dScaleX in. With scales of 4 across and 6 down, 150 units become 100, which the painter turns
// into 600 pixels, the wanted 150 * 4.
int CListPrinter::X(int nUnits) const
{
    return qRound(nUnits * m_metrics.m_dScaleX / m_metrics.m_dScaleY);
}

CListPrinter::SListGeometry CListPrinter::GeometryOf(const QAbstractItemView& view)
{
    SListGeometry geometry;
    int nFirstLeft = 0;
    int nFirstWidth = 0;
    if (const QHeaderView* pHeader = HeaderOf(view)) {
        const int nCount = pHeader->count();
        // Widths are indexed by model column and the order list by screen position. With column 2
        // dragged to the front the order is 2, 0, 1, while entry 0 of the widths still belongs to
        // column 0.
        geometry.m_arrColumnWidths.resize(nCount);
        for (int nVisual = 0; nVisual < nCount; ++nVisual) {
            const int nLogical = pHeader->logicalIndex(nVisual);
            geometry.m_arrColumnOrder << nLogical;
            geometry.m_arrColumnWidths[nLogical] =
                pHeader->isSectionHidden(nLogical) ? 0 : pHeader->sectionSize(nLogical);
        }
        if (nCount > 0) {
            nFirstLeft = pHeader->sectionPosition(0);
            nFirstWidth = geometry.m_arrColumnWidths[0];
        }
        // isHidden() is true only for a header hidden on purpose. One that is merely not on screen
        // yet has no reliable height, so its size hint is used.
        if (!pHeader->isHidden())
            geometry.m_nHeaderHeight =
                pHeader->isVisible() ? pHeader->height() : pHeader->sizeHint().height();
    } else {
        geometry.m_arrColumnOrder << 0;
        geometry.m_arrColumnWidths << view.viewport()->width();
        nFirstWidth = geometry.m_arrColumnWidths[0];
    }
    for (int nWidth : geometry.m_arrColumnWidths)
        geometry.m_nRowWidth += nWidth;
    geometry.m_nRowHeight = RowHeightOf(view);

    // The first column's text starts right of its image.
    int nInset = 0;
    const QAbstractItemModel* pModel = view.model();
    if (pModel && pModel->rowCount() > 0 && pModel->columnCount() > 0 &&
        pModel->index(0, 0).data(Qt::DecorationRole).isValid()) {
        const int nMargin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view);
        const int nIcon = view.iconSize().isValid()
                              ? view.iconSize().width()
                              : view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
        // A 16 pixel icon with a style margin of 3 gives 16 + 2 * 4 = 24. The inset is capped
        // below at the column's width, so the text never starts beyond its column.
        nInset = nIcon + 2 * (nMargin + 1);
    }
    geometry.m_nTextLeft = nFirstLeft + std::min(nInset, nFirstWidth);
    geometry.m_nTextRight = nFirstLeft + nFirstWidth;

    geometry.m_fontList = view.font();
    // A size in points would grow with the printer's resolution and then again with the painter's
    // scale. A pixel size grows only once, and Qt requires it to be above 0.
    geometry.m_fontList.setPixelSize(std::max(1, QFontInfo(view.font()).pixelSize()));
    geometry.m_nAverageCharWidth = QFontMetrics(QGuiApplication::font()).averageCharWidth();
    geometry.m_nScreenDpiY = view.logicalDpiY();
    return geometry;
}

CListPrinter::SDeviceMetrics CListPrinter::DeviceMetricsOf(const QPaintDevice& device)
{
    return SDeviceMetrics{device.width(), device.height(), device.logicalDpiY()};
}

// For example, a device 5000 wide, 6600 high at 600 dpi, and a table of 728 with characters of 6
// and rows of 20 on a 96 dpi screen: across, 5000 / (728 + 72) gives 6; down, 600 / 96 gives 6.
// The page is then 833 by 1100 units, its edges lie at 24 and 785, and 55 lines leave 48 for rows.
CListPrinter::SPageMetrics CListPrinter::ComputePageMetrics(const SDeviceMetrics& device,
                                                            const SListGeometry& geometry)
{
    const int nChar = geometry.m_nAverageCharWidth;
    const int nRowHeight = std::max(1, geometry.m_nRowHeight);
    const SRatio scaleX = Scale(device.m_nWidth, geometry.m_nRowWidth + kSpareChars * nChar);
    const SRatio scaleY = Scale(device.m_nDpiY, geometry.m_nScreenDpiY);
    SPageMetrics metrics;
    metrics.m_dScaleX = scaleX.Value();
    metrics.m_dScaleY = scaleY.Value();
    metrics.m_rectPage.m_nLeft = kLeftChars * nChar;
    metrics.m_rectPage.m_nTop = 0;
    metrics.m_rectPage.m_nRight = scaleX.Divide(device.m_nWidth) - kRightChars * nChar;
    metrics.m_rectPage.m_nBottom = scaleY.Divide(device.m_nHeight);
    metrics.m_nLineHeight = nRowHeight;
    const int nLines = scaleY.Divide(device.m_nHeight) / nRowHeight;
    // At least one row a page, however low the paper, so that PageCount and the row loop always
    // advance.
    metrics.m_nLinesPerPage = std::max(1, nLines - kLinesBesideRows);
    return metrics;
}

QFont CListPrinter::TitleFontFor(const QFont& fontList)
{
    QFont font = fontList;
    font.setStretch(QFont::AnyStretch);
    font.setWeight(QFont::Bold);
    const int nListPixels = std::max(1, QFontInfo(fontList).pixelSize());
    // The sign selects the kind of height: a list font of 13 gives 9, a line height; one of 30
    // gives -8, a character height of 8; exactly 22 gives 0 and keeps the list's own size.
    const int nHeight = kTitleHeightAdded - nListPixels;
    if (nHeight < 0) {
        font.setPixelSize(-nHeight); // a character height
    } else if (nHeight > 0) {
        // A cell height: the character height that gives a line of nHeight pixels.
        QFont probe = font;
        constexpr int kProbe = 100;
        probe.setPixelSize(kProbe);
        // Measured at 100 pixels so that rounding hardly matters. If that font's line is 120 high,
        // a wanted 9 becomes 9 * 100 / 120 = 7.5, rounded to 8.
        const double dCell = QFontMetricsF(probe).height();
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(nHeight * kProbe / dCell))));
    } else {
        font.setPixelSize(nListPixels); // the natural height
    }
    return font;
}

QString CListPrinter::PageTitle(const QString& strListTitle)
{
    return ListOutput::Heading(strListTitle);
}

QString CListPrinter::HistoryPageTitle(const QString& strUserName, const QString& strDetails)
{
    return TextFormat::Fill(QStringLiteral("%s - Client:%s: %s"),
                            {LoadString(IDS_APP_TITLE), strUserName, strDetails});
}

QString CListPrinter::DefaultPdfPath(const QString& strListTitle)
{
    QString strName = strListTitle.trimmed();
    // Characters that would split the path or that some file systems refuse become underscores:
    // "In/Out" is saved as "In_Out.pdf".
    static const QRegularExpression s_reUnsafe(QStringLiteral("[/\\\\:*?\"<>|]"));
    strName.replace(s_reUnsafe, QStringLiteral("_"));
    if (strName.isEmpty())
        strName = LoadString(IDS_APP_TITLE).trimmed();
    return QDir(ListOutput::DocumentsFolder()).filePath(strName + QStringLiteral(".pdf"));
}

QString CListPrinter::FooterText(std::time_t tTime)
{
    return TimeFormat::Format(tTime, LoadString(IDS_TIME_FORMAT));
}

bool CListPrinter::RunPrintDialog(QPrinter& printer, int nLastPage, QWidget* pParent) const
{
    // The dialog writes the choices straight into the printer, where Print reads them back.
    QPrintDialog dialog(&printer, pParent);
    dialog.setMinMax(1, nLastPage);
    // Printing to a file stays offered: where no printer exists it is the PDF output.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}
