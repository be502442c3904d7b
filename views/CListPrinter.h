#pragma once

#include "views/IListSource.h"
#include "views/ListOutput.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <ctime>
#include <functional>

class QAbstractItemView;
class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// Prints a list view as a table that mirrors it on the screen: the same columns and widths,
// the same row height and font, scaled to the printer by whole-number factors, with a title
// and rules at the top of each page, the column headings under it, and at the bottom the time
// the job began and "Page n - total". Each printable view holds one.
//
// Positions are computed in "layout units", the list's own screen pixels; one unit is
// m_dScaleX printer pixels across and m_dScaleY down. Letters are drawn at m_dScaleY in both
// directions, never stretched: only positions and widths across take the larger scale.
class CListPrinter
{
public:
    // How the list looks on the screen, in screen pixels.
    struct SListGeometry
    {
        QList<int> m_arrColumnOrder;  // logical column index at each display position
        QList<int> m_arrColumnWidths; // by logical column index
        int m_nRowWidth = 0;          // width of one row, all columns
        int m_nRowHeight = 0;
        int m_nHeaderHeight = 0; // the column header's height, 0 when it has none
        // The first column's text box within a row, past the row's image.
        int m_nTextLeft = 0;
        int m_nTextRight = 0;
        QFont m_fontList;            // the list's font, sized in pixels
        int m_nAverageCharWidth = 0; // of the screen's default font (not the list's)
        int m_nScreenDpiY = 96;
    };

    // The printable area of a printer, in its pixels.
    struct SDeviceMetrics
    {
        int m_nWidth = 0;
        int m_nHeight = 0;
        int m_nDpiY = 0;
    };

    // A rectangle as left, top, right and bottom edges (right and bottom exclusive).
    struct SRect
    {
        int m_nLeft = 0;
        int m_nTop = 0;
        int m_nRight = 0;
        int m_nBottom = 0;
    };

    struct SPageMetrics
    {
        double m_dScaleX = 1; // printer pixels per layout unit, across
        double m_dScaleY = 1; // and down
        SRect m_rectPage;     // the page in layout units
        int m_nLineHeight = 0;
        int m_nLinesPerPage = 1;
    };

    enum class EResult
    {
        Empty,     // no rows: message 32863
        Cancelled, // the operator cancelled the print dialog
        Printed,
        Failed, // the printer could not be started (a PDF file that cannot be created: 32861)
    };

    using TitleFn = std::function<QString()>;

    // The Print command. Shows message 32863 when the list has no rows; otherwise opens the
    // print dialog on the shared printer (also where no printer exists: it offers PDF output),
    // and prints the pages the operator chose. The title is asked for when the job begins;
    // without one the page title is PageTitle(source.ListTitle()).
    EResult Print(QPrinter& printer, const IListSource& source, const QAbstractItemView& view,
                  const TitleFn& fnTitle = {}, QWidget* pDialogParent = nullptr);

    // The Print Setup command on the printer every job shares. Where no printer exists the
    // platform's page setup still serves the PDF output (paper, orientation, margins), without
    // its warning that the printer is not a native one.
    static void PageSetup(QPrinter& printer, QWidget* pParent);

    // The steps of one job. PreparePrinting keeps the list, takes its row count and computes
    // the page metrics and page count; false when the list has no rows.
    bool PreparePrinting(const QPaintDevice& device, const IListSource& source,
                         const SListGeometry& geometry);
    // Keeps the texts, creates the fonts, recomputes the metrics for the job's printer and
    // takes the rows to print (the row count stays the one taken at preparation).
    void BeginPrinting(const QPaintDevice& device, const QString& strTitle,
                       const QString& strFooter);
    // Draws page nPage (1-based) with a painter open on the job's printer.
    void PrintPage(QPainter& painter, int nPage);
    void EndPrinting();

    int PageCount() const;
    int RowCount() const { return m_nRowCount; }
    const SPageMetrics& Metrics() const { return m_metrics; }
    const QFont& TitleFont() const { return m_fontTitle; }
    const QFont& BodyFont() const { return m_fontBody; }

    // The list on the screen: its header, rows, font and the screen's default font.
    static SListGeometry GeometryOf(const QAbstractItemView& view);
    static SDeviceMetrics DeviceMetricsOf(const QPaintDevice& device);
    // Page metrics with whole-number scales. Where a scale would come out 0 (a printer coarser
    // than the screen, or narrower than the row plus twelve characters) the exact fraction is
    // used instead, so the table still fits the page; at least one row goes on each page.
    static SPageMetrics ComputePageMetrics(const SDeviceMetrics& device,
                                           const SListGeometry& geometry);
    // The bold title font made from the list's font: 22 added to its height value in the
    // convention where a negative value is a character height and a positive one a cell height.
    static QFont TitleFontFor(const QFont& fontList);

    // "Velinto (Server) - <list title>" (the logs and the users list).
    static QString PageTitle(const QString& strListTitle);
    // "Velinto (Server) - Client:<user>: <details>" (a user's message history).
    static QString HistoryPageTitle(const QString& strUserName, const QString& strDetails);
    // The PDF file first offered where no printer exists: "<list title>.pdf" in the user's
    // documents folder (or home folder). Later jobs offer their own list's name in the folder
    // the previous job was written to.
    static QString DefaultPdfPath(const QString& strListTitle);
    // The footer: the time in the current language's format (string 32886).
    static QString FooterText(std::time_t tTime);

    // Hooks that tests replace. The print dialog gets the printer and the job's last page and
    // returns whether the operator confirmed; the message box gets its icon and text.
    std::function<bool(QPrinter& printer, int nLastPage)> m_fnPrintDialog;
    MessageHook m_fnShowMessage;

private:
    void PrintHeader(QPainter& painter) const;
    void PrintFooter(QPainter& painter, int nPage) const;
    void PrintColumnHeadings(QPainter& painter);
    void PrintRow(QPainter& painter, int nRow, int nTop) const;
    void Rule(QPainter& painter, int nY) const;
    // A position across in layout units, in the painter's units (m_dScaleY printer pixels).
    int X(int nUnits) const;
    bool RunPrintDialog(QPrinter& printer, int nLastPage, QWidget* pParent) const;

    const IListSource* m_pList = nullptr; // not owned; set when printing is prepared
    QString m_strTitle;
    QString m_strFooter;
    QFont m_fontTitle;
    QFont m_fontBody;
    SListGeometry m_geometry;
    SPageMetrics m_metrics;
    int m_nRowCount = 0;
    int m_nColumnCount = 0;
    int m_nSpaceWidth = 0;        // of the body font, in layout units
    QList<QStringList> m_lstRows; // the rows as they were when the job began
};
