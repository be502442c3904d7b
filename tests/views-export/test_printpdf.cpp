// Printing to PDF files, read back with pdftotext: pages, numbering and the texts on each page.

#include "FakeList.h"

#include "views/CListPrinter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Titles and widths pair up by position, so a column added to one list needs an entry in the
// other.
const QStringList kLogColumns = {"Time", "From", "Message"};
const QList<int> kLogWidths = {130, 100, 335};

// Builds a row whose texts can be told apart by a plain substring search. The number is padded to
// four digits, so message-0001 isn't found inside message-0010; this holds up to row 9999. Row 75
// gives minute 15 (75 % 60), user0075 and message-0075.
QStringList MakeRow(int nRow)
{
    const QString strNumber = QStringLiteral("%1").arg(nRow, 4, 10, QLatin1Char('0'));
    return {QStringLiteral("12/24/2026 10:%1").arg(nRow % 60, 2, 10, QLatin1Char('0')),
            QStringLiteral("user%1").arg(strNumber), QStringLiteral("message-%1").arg(strNumber)};
}

// Rows are numbered from 0, so a test can rebuild the text of row r with MakeRow(r) instead of
// keeping the list.
QList<QStringList> MakeRows(int nCount)
{
    QList<QStringList> lstRows;
    for (int r = 0; r < nCount; ++r)
        lstRows << MakeRow(r);
    return lstRows;
}

// Fixture that prints without an operator: both hooks of m_print are replaced by lambdas that
// record their arguments in the members below and take their answers from them. Tests change those
// members between jobs.
class ListPrintPdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifndef TEST_PDFTOTEXT
        // A skip in SetUp also keeps the test body from running, so no test reaches ReadPages
        // without the tool.
        GTEST_SKIP() << "pdftotext is not installed (Debian package poppler-utils): printed "
                        "pages cannot be read back";
#endif
        ASSERT_TRUE(m_dir.isValid());
        m_strPdf = m_dir.filePath("list.pdf");
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setPageSize(QPageSize(QPageSize::A4));
        m_printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        m_printer.setResolution(300);
        // Stands in for the print dialog. It reads m_strPdf, the page range and the answer at the
        // time of the call, so a test may change them after SetUp.
        m_print.m_fnPrintDialog = [this](QPrinter& printer, int nLastPage) {
            m_arrLastPages.push_back(nLastPage);
            printer.setOutputFileName(m_strPdf);
            // A from-page of 0 leaves the printer's range alone, which prints the whole list.
            if (m_nFromPage > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(m_nFromPage, m_nToPage);
            }
            return m_bConfirm;
        };
        // Messages are collected rather than shown, as a modal box would block the test run.
        m_print.m_fnShowMessage = [this](QMessageBox::Icon icon, const QString& strText) {
            m_arrMessages.emplace_back(icon, strText);
        };
    }

    // Rows that fit one page of this printer.
    int LinesPerPage(const CFakeList& list)
    {
        CFakeListView view(list, kLogWidths);
        // A second CListPrinter does the measuring, so m_print's state isn't touched. It gets the
        // same QPrinter and column widths as a real job, and the count therefore holds just for
        // the page size and resolution set at that moment.
        CListPrinter probe;
        probe.PreparePrinting(m_printer, list, CListPrinter::GeometryOf(view));
        return probe.Metrics().m_nLinesPerPage;
    }

    // The view is built anew for the job with the same widths that LinesPerPage measures, so the
    // two agree on the layout.
    CListPrinter::EResult Print(const CFakeList& list)
    {
        CFakeListView view(list, kLogWidths);
        return m_print.Print(m_printer, list, view);
    }

    // The text of each printed page.
    QStringList ReadPages() const
    {
#ifdef TEST_PDFTOTEXT
        QProcess process;
        // With -layout the text keeps its place on the page, so a row's cells stay on one line;
        // the final dash sends the text to standard output.
        process.start(QStringLiteral(TEST_PDFTOTEXT), {"-layout", m_strPdf, "-"});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // pdftotext ends a page with a form feed, so two pages split into three parts, the last
        // one empty. One such part is dropped; a page that was really blank would still be
        // counted.
        QStringList lstPages = QString::fromUtf8(process.readAllStandardOutput()).split('\f');
        if (!lstPages.isEmpty() && lstPages.last().trimmed().isEmpty())
            lstPages.removeLast();
        return lstPages;
#else
        return {};
#endif
    }

    QTemporaryDir m_dir;
    // The path the dialog hook hands to the printer and ReadPages opens afterwards; both must see
    // the same value.
    QString m_strPdf;
    QPrinter m_printer{QPrinter::HighResolution};
    CListPrinter m_print;
    // The dialog hook's answer: true prints, false cancels.
    bool m_bConfirm = true;
    // First and last page to print, counted from 1 and both included; 0 here means no range.
    int m_nFromPage = 0;
    int m_nToPage = 0;
    // The last page number offered to the dialog, one entry per call of the hook; empty means the
    // dialog was not asked for.
    std::vector<int> m_arrLastPages;
    std::vector<std::pair<QMessageBox::Icon, QString>> m_arrMessages;
};

// Needs seconds, which the times from MakeRow lack, so among such rows the first match on a page
// is the footer's time and not a cell.
const QRegularExpression kFooterTime(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));

TEST_F(ListPrintPdf, OnePageWithTitleHeadingsRowsAndFooter)
{
    const CFakeList list("Server communication", kLogColumns,
                         {{"12/24/2026 10:00:09", "Zoé", "5 € for the café"},
                          {"12/24/2026 10:00:05", "Server", "Connection refused."},
                          {"12/24/2026 10:00:00", "Server", "Server started."}});
    // The same short list must come out complete on one page whatever the paper and resolution.
    struct SCase
    {
        const char* m_pszName;
        QPageSize::PageSizeId m_nPage;
        int m_nDpi;
    } cases[] = {
        {"fine printer", QPageSize::A4, 300},
        // Narrower than the row plus twelve characters, and coarser than the screen: the
        // table is shrunk to fit rather than cut at the paper's edge.
        {"narrow paper", QPageSize::A6, 96},
        {"coarse printer", QPageSize::A4, 72},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        m_printer.setPageSize(QPageSize(c.m_nPage));
        m_printer.setResolution(c.m_nDpi);
        // Without this the entries of earlier cases would remain and the comparison with a single
        // 1 would fail from the second case on.
        m_arrLastPages.clear();
        ASSERT_EQ(Print(list), CListPrinter::EResult::Printed);
        EXPECT_EQ(m_arrLastPages, std::vector<int>{1});
        const QStringList lstPages = ReadPages();
        ASSERT_EQ(lstPages.size(), 1);
        const QString& strPage = lstPages[0];
        // The expected texts are UTF-8 bytes, hence the fromUtf8 below; a Latin-1 conversion would
        // garble the é and the euro sign.
        for (const char* pszText :
             {"Velinto (Server) - Server communication", "Time", "From", "Message", "Zoé",
              "5 € for the café", "Connection refused.", "Server started.", "Page 1 - 1"}) {
            EXPECT_TRUE(strPage.contains(QString::fromUtf8(pszText))) << pszText << "\n"
                                                                      << strPage.toStdString();
        }
        EXPECT_TRUE(strPage.contains(kFooterTime)) << strPage.toStdString();
        // Newest row first, as on the screen.
        EXPECT_LT(strPage.indexOf("Zoé"), strPage.indexOf("Server started."));
    }
    EXPECT_TRUE(m_arrMessages.empty());
}

TEST_F(ListPrintPdf, RowsRunOverPagesNumberedOutOfTheTotal)
{
    // Measured with a single row and then applied to longer lists, so the test relies on the line
    // count not depending on the number of rows.
    const int nLines = LinesPerPage(CFakeList("Server communication", kLogColumns, MakeRows(1)));
    ASSERT_GT(nLines, 8);
    // Cases on both sides of a page break. If 50 lines fit, 50 rows take one page, 51 take two and
    // 101 take three, the last page holding a single row.
    struct SCase
    {
        int m_nRows;
        int m_nPages;
    } cases[] = {{nLines, 1}, {nLines + 1, 2}, {2 * nLines + 1, 3}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_nRows);
        m_arrLastPages.clear();
        ASSERT_EQ(Print(CFakeList("Server communication", kLogColumns, MakeRows(c.m_nRows))),
                  CListPrinter::EResult::Printed);
        EXPECT_EQ(m_arrLastPages, std::vector<int>{c.m_nPages});
        const QStringList lstPages = ReadPages();
        ASSERT_EQ(lstPages.size(), c.m_nPages);
        QString strFooter;
        for (int p = 0; p < c.m_nPages; ++p) {
            SCOPED_TRACE(p + 1);
            const QString& strPage = lstPages[p];
            EXPECT_TRUE(
                strPage.contains(QStringLiteral("Page %1 - %2").arg(p + 1).arg(c.m_nPages)));
            EXPECT_TRUE(strPage.contains("Velinto (Server) - Server communication"));
            EXPECT_TRUE(strPage.contains("Message"));
            const int nFirst = p * nLines;
            // With 50 lines and 101 rows, the third page (p = 2) starts at row 100 and ends at
            // min(150, 101) - 1 = 100, so first and last are the same row there.
            const int nLast = std::min(nFirst + nLines, c.m_nRows) - 1;
            for (int r : {nFirst, nLast})
                EXPECT_TRUE(strPage.contains(MakeRow(r)[2])) << r;
            // The neighbouring rows across the page breaks must be absent, which shows that no row
            // is printed twice.
            if (nFirst > 0) {
                EXPECT_FALSE(strPage.contains(MakeRow(nFirst - 1)[2]));
            }
            if (nLast + 1 < c.m_nRows) {
                EXPECT_FALSE(strPage.contains(MakeRow(nLast + 1)[2]));
            }
            // The time the job began, the same on every page.
            const QString strTime = kFooterTime.match(strPage).captured();
            // captured() is empty when nothing matches. Without this check, pages that all lacked
            // the time would compare as equal below.
            EXPECT_FALSE(strTime.isEmpty());
            if (p == 0)
                strFooter = strTime;
            EXPECT_EQ(strTime, strFooter);
        }
    }
}

TEST_F(ListPrintPdf, PrintsOnlyThePagesChosen)
{
    const int nLines = LinesPerPage(CFakeList("Server communication", kLogColumns, MakeRows(1)));
    // The dialog hook turns these two members into a page range on the printer.
    m_nFromPage = 2;
    m_nToPage = 2;
    ASSERT_EQ(Print(CFakeList("Client's communication", kLogColumns, MakeRows(2 * nLines + 1))),
              CListPrinter::EResult::Printed);
    const QStringList lstPages = ReadPages();
    ASSERT_EQ(lstPages.size(), 1);
    EXPECT_TRUE(lstPages[0].contains("Velinto (Server) - Client's communication"));
    // A chosen page keeps its number within the whole job: 2 * nLines + 1 rows make three pages,
    // so the one page in the file reads 2 of 3.
    EXPECT_TRUE(lstPages[0].contains("Page 2 - 3"));
    // Rows count from 0, so row nLines is the first one on page 2.
    EXPECT_TRUE(lstPages[0].contains(MakeRow(nLines)[2]));
}

TEST_F(ListPrintPdf, TitleGivenByTheView)
{
    CFakeList history("Client's", {"Time", "Message"}, {{"03/15/2010 14:21:13", "see you"}});
    CFakeListView view(history, {130, 280});
    // Calls the printer directly because the fixture's Print has no title argument. The heading
    // then comes from the callable instead of the list's own title.
    ASSERT_EQ(m_print.Print(m_printer, history, view,
                            [] { return CListPrinter::HistoryPageTitle("alice", "Port:1038"); }),
              CListPrinter::EResult::Printed);
    const QStringList lstPages = ReadPages();
    ASSERT_EQ(lstPages.size(), 1);
    EXPECT_TRUE(lstPages[0].contains("Velinto (Server) - Client:alice: Port:1038"));
    EXPECT_TRUE(lstPages[0].contains("see you"));
}

// Where no printer exists, the platform's print dialog still opens and prints to a PDF file,
// first offered in the documents (or home) folder and named after the list.
TEST_F(ListPrintPdf, PlatformDialogPrintsToPdf)
{
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Both variables point into the temporary folder, so that the default folder for PDF files is
    // looked up there and not in the real home.
    qputenv("HOME", m_dir.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
    // With no hook set, the job opens the platform's own dialog, which the timer below answers.
    m_print.m_fnPrintDialog = nullptr;
    m_printer.setOutputFileName(QString());
    int nMaxPage = 0;
    // Must be queued before Print, which blocks while the dialog is open. The timer then fires
    // inside the dialog's own event loop, and the captured locals are still alive.
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        // Kept in a local because the dialog is to be read while it is open; the value is checked
        // after Print has returned.
        nMaxPage = pDialog->maxPage();
        EXPECT_TRUE(pDialog->testOption(QAbstractPrintDialog::PrintToFile));
        EXPECT_FALSE(pDialog->testOption(QAbstractPrintDialog::PrintSelection));
        // Confirms the dialog as an operator would, which lets Print go on.
        QMetaObject::invokeMethod(pDialog, "accept");
    });
    const CListPrinter::EResult result =
        Print(CFakeList("Server communication", kLogColumns, MakeRows(3)));
    // Has to be worked out before HOME is put back, since the default path depends on it.
    m_strPdf = CListPrinter::DefaultPdfPath("Server communication");
    qputenv("HOME", oldHome);
    // A null value means the variable was not set at all, so it is removed again rather than set
    // to an empty string.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);

    // The fatal checks wait until the environment is restored, as a failing one leaves the test at
    // once and would pass the changed variables on to later tests.
    ASSERT_EQ(result, CListPrinter::EResult::Printed);
    EXPECT_EQ(nMaxPage, 1);
    EXPECT_TRUE(m_strPdf.startsWith(m_dir.path())) << m_strPdf.toStdString();
    EXPECT_TRUE(m_strPdf.endsWith("/Server communication.pdf")) << m_strPdf.toStdString();
    EXPECT_EQ(m_printer.outputFileName(), m_strPdf);
    const QStringList lstPages = ReadPages();
    ASSERT_EQ(lstPages.size(), 1);
    EXPECT_TRUE(lstPages[0].contains(MakeRow(2)[2]));
}

TEST_F(ListPrintPdf, EmptyCancelledAndUncreatableJobsPrintNothing)
{
    // An empty list is turned down before the dialog hook is reached, with one warning.
    EXPECT_EQ(Print(CFakeList("Server communication", kLogColumns)), CListPrinter::EResult::Empty);
    EXPECT_TRUE(m_arrLastPages.empty()); // no dialog
    ASSERT_EQ(m_arrMessages.size(), 1u);
    EXPECT_EQ(m_arrMessages[0].first, QMessageBox::Warning);
    EXPECT_EQ(m_arrMessages[0].second, "The selected list is empty and can't be printed.");

    m_bConfirm = false;
    EXPECT_EQ(Print(CFakeList("Server communication", kLogColumns, MakeRows(3))),
              CListPrinter::EResult::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(m_strPdf));
    // Still the one message from the empty list: cancelling is silent.
    EXPECT_EQ(m_arrMessages.size(), 1u);

    m_bConfirm = true;
    // The folder named missing is not created, so the file cannot be opened for writing and the
    // job fails after the dialog was confirmed.
    m_strPdf = m_dir.filePath("missing/list.pdf");
    EXPECT_EQ(Print(CFakeList("Server communication", kLogColumns, MakeRows(3))),
              CListPrinter::EResult::Failed);
    ASSERT_EQ(m_arrMessages.size(), 2u);
    EXPECT_EQ(m_arrMessages[1].first, QMessageBox::Critical);
    EXPECT_EQ(m_arrMessages[1].second,
              QStringLiteral("Unable to create file %1.  Operation failed.").arg(m_strPdf));
}

TEST_F(ListPrintPdf, EachJobProposesItsOwnListsTitleInTheLastJobsFolder)
{
    std::vector<QString> arrProposed;
    // Replaces the fixture's hook to note the file name already on the printer before overwriting
    // it with the choice.
    m_print.m_fnPrintDialog = [&](QPrinter& printer, int) {
        arrProposed.push_back(printer.outputFileName());
        printer.setOutputFileName(m_strPdf); // the operator's choice
        return true;
    };
    // Starts with no file name, so the first job falls back to the default path.
    m_printer.setOutputFileName(QString());
    // From the second step on, the proposal joins the folder of the previous choice with the new
    // list's title: after mine.pdf, the Users list is offered Users.pdf beside it. The repeated
    // last step shows that a chosen name such as other.pdf isn't offered again, even for the same
    // list.
    const struct
    {
        const char* m_pszTitle;
        QString m_strChosen;   // what the operator picks in the dialog
        QString m_strProposed; // what the dialog offered
    } steps[] = {
        {"Server communication", m_dir.filePath("mine.pdf"),
         CListPrinter::DefaultPdfPath("Server communication")},
        {"Users", m_dir.filePath("Users.pdf"), m_dir.filePath("Users.pdf")},
        {"Client's", m_dir.filePath("other.pdf"), m_dir.filePath("Client's.pdf")},
        {"Client's", m_dir.filePath("other.pdf"), m_dir.filePath("Client's.pdf")},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.m_pszTitle);
        arrProposed.clear();
        // Set before Print, because the hook reads it during the call.
        m_strPdf = step.m_strChosen;
        ASSERT_EQ(Print(CFakeList(step.m_pszTitle, kLogColumns, MakeRows(2))),
                  CListPrinter::EResult::Printed);
        ASSERT_EQ(arrProposed.size(), 1u);
        EXPECT_EQ(arrProposed[0], step.m_strProposed);
        EXPECT_TRUE(QFileInfo::exists(step.m_strChosen));
    }
}

} // namespace
