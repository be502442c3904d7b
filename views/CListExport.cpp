/*
 * Saves a list as a text file. SaveAs turns away an empty list, gets a path from the hook or the
 * dialog, and only then calls the layout function for the bytes, which WriteFile puts on disk. The
 * layouts build their text with bare line feeds and pass it once, at the end, through FileBytes,
 * which encodes it and adds the carriage returns. Apart from the two hooks, the remembered path is
 * the one state kept between calls.
 */
#include "views/CListExport.h"

#include "platform/CResourceModule.h"
#include "platform/CodePage.h"
#include "platform/ResourceIds.h"
#include "platform/TextFormat.h"
#include "views/CNameOnlyIconProvider.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A cell of a row, empty when the row is shorter.
QString Cell(const QStringList& lstRow, int nColumn)
{
    return lstRow.value(nColumn);
}

// An index past the last title gives an empty text, so a list with fewer columns still gets its
// file.
QString Title(const IListSource& source, int nColumn)
{
    return source.ColumnTitles().value(nColumn);
}

// The heading line, then the dashed line.
QString ListHeadingLines(const IListSource& source, const QString& strDashes)
{
    // No line feed is added after strDashes, here or in the layouts below, so the break before the
    // next line has to come from the dashes text itself.
    return ListOutput::Heading(source.ListTitle()) + QLatin1Char('\n') + strDashes;
}

} // namespace

CListExport::EResult CListExport::SaveAs(const IListSource& source, const FileLayout& fnLayout,
                                         bool bCountsAsEmpty, QWidget* pDialogParent)
{
    if (bCountsAsEmpty || !source.HasRows()) {
        ListOutput::ShowMessage(m_fnShowMessage, QMessageBox::Warning, LoadString(IDS_EMPTY_SAVE),
                                pDialogParent);
        return EResult::Empty;
    }

    SSaveRequest request;
    request.m_strInitialPath =
        m_strRememberedPath.isEmpty() ? ListOutput::DocumentsFolder() : m_strRememberedPath;
    request.m_lstFilters = DialogFilters(LoadString(IDS_TEXT_FILTER));
    request.m_strDefaultSuffix = DefaultSuffix(LoadString(IDS_DEFAULT_EXTENSION));
    // Hook and dialog report a cancel the same way, as an empty path, so one check serves both.
    const QString strPath =
        m_fnChooseFile ? m_fnChooseFile(request) : RunSaveDialog(request, pDialogParent);
    if (strPath.isEmpty())
        return EResult::Cancelled;
    // Remembered before the file is opened, so a path that fails is still offered next time.
    m_strRememberedPath = strPath;

    // The layout runs only now, after the dialog has closed, so the file shows the list as it is
    // at this moment and not as it was when the command was chosen.
    const EResult result = WriteFile(strPath, fnLayout(source));
    if (result == EResult::CannotCreate) {
        ListOutput::ShowMessage(m_fnShowMessage, QMessageBox::Critical,
                                ListOutput::CannotCreateMessage(strPath), pDialogParent);
    } else if (result == EResult::WriteFailed) {
        // A module without the write-failure message shows the one for a file not created.
        QString strPattern = LoadString(IDS_WRITE_FAILED);
        if (strPattern.isEmpty())
            strPattern = LoadString(IDS_CANNOT_CREATE);
        ListOutput::ShowMessage(m_fnShowMessage, QMessageBox::Critical,
                                TextFormat::Fill(strPattern, {strPath}), pDialogParent);
    }
    return result;
}

QByteArray CListExport::LogFile(const IListSource& source)
{
    const QString strDashes = LoadString(IDS_DASHED_LINE);
    QString strText = ListHeadingLines(source, strDashes);
    strText += TextFormat::Fill(QStringLiteral("%s\t\t     %s\t\t%s\n"),
                                {Title(source, 0), Title(source, 1), Title(source, 2)});
    strText += strDashes;
    const QString strRowFormat = QStringLiteral("%s  %s\t\t%s\n");
    for (const QStringList& lstRow : source.RowTexts())
        strText +=
            TextFormat::Fill(strRowFormat, {Cell(lstRow, 0), Cell(lstRow, 1), Cell(lstRow, 2)});
    return FileBytes(strText);
}

QByteArray CListExport::UsersFile(const IListSource& source)
{
    const QString strDashes = LoadString(IDS_DASHED_LINE);
    QString strText = ListHeadingLines(source, strDashes);
    strText += Title(source, 0) + QLatin1Char('\n');
    strText += strDashes;
    for (const QStringList& lstRow : source.RowTexts())
        strText += Cell(lstRow, 0) + QLatin1Char('\n');
    return FileBytes(strText);
}

QByteArray CListExport::HistoryFile(const IListSource& source, const QString& strUserName,
                                    const QString& strDetails)
{
    const QString strDashes = LoadString(IDS_DASHED_LINE);
    QString strText = TextFormat::Fill(QStringLiteral("%s - Client:%s\n%s"),
                                       {LoadString(IDS_APP_TITLE), strUserName, strDashes});
    // The details get their line feed here, so strDetails has to come without one.
    strText += strDetails + QLatin1Char('\n');
    strText += strDashes;
    strText +=
        TextFormat::Fill(QStringLiteral("%s\t\t    %s\n"), {Title(source, 0), Title(source, 1)});
    strText += strDashes;
    const QString strRowFormat = QStringLiteral("%s  %s\n");
    for (const QStringList& lstRow : source.RowTexts())
        strText += TextFormat::Fill(strRowFormat, {Cell(lstRow, 0), Cell(lstRow, 1)});
    return FileBytes(strText);
}

QByteArray CListExport::FileBytes(const QString& strText)
{
    // Encoding comes first: in Windows-1252 a character is one byte, so the loop can look for line
    // feeds byte by byte.
    const QByteArray bytes = CodePage::FromUnicode(strText);
    QByteArray out;
    // Exactly the final size, one extra byte per line feed: "a\nb" comes in as 3 bytes and leaves
    // as 4. A carriage return already in the text is copied as well, so the text should hold bare
    // line feeds.
    out.reserve(bytes.size() + bytes.count('\n'));
    for (const char c : bytes) {
        if (c == '\n')
            out.append('\r');
        out.append(c);
    }
    return out;
}

QStringList CListExport::DialogFilters(const QString& strFilterString)
{
    // Names and patterns alternate. "Text|*.txt|All|*.*||" splits into six parts, the last two
    // empty; the loop takes two pairs and stops at the third. An odd part left at the end is
    // ignored.
    QStringList lstParts = strFilterString.split(QLatin1Char('|'));
    QStringList lstFilters;
    for (qsizetype i = 0; i + 1 < lstParts.size(); i += 2) {
        QString strName = lstParts[i].trimmed();
        const QString strPatterns = lstParts[i + 1].trimmed();
        if (strName.isEmpty() || strPatterns.isEmpty())
            break; // the "||" that ends the list
        // Qt separates the patterns of one filter by spaces, so "*.txt;*.log" becomes "*.txt
        // *.log".
        QStringList lstPatterns = strPatterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& strPattern : lstPatterns) {
            strPattern = strPattern.trimmed();
            if (strPattern == QLatin1String("*.*"))
                strPattern = QStringLiteral("*");
        }
        const QString strQtPatterns = lstPatterns.join(QLatin1Char(' '));
        // The name usually shows its patterns in parentheses already; the dialog reads the
        // patterns from there, so they are replaced rather than added a second time.
        static const QRegularExpression s_reShown(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
        strName.remove(s_reShown);
        // Both arguments are filled in one pass, so a "%2" inside the name stays as it is. "All
        // Files (*.*)" has lost its parentheses by now and becomes "All Files (*)".
        lstFilters << QStringLiteral("%1 (%2)").arg(strName, strQtPatterns);
    }
    return lstFilters;
}

QString CListExport::DefaultSuffix(const QString& strDefaultExtension)
{
    QString strSuffix = strDefaultExtension.trimmed();
    const qsizetype nDot = strSuffix.lastIndexOf(QLatin1Char('.'));
    if (nDot >= 0)
        strSuffix = strSuffix.mid(nDot + 1);
    // Tested after the cut, since "*.Txt" is a valid input and gives "Txt". What remains of "*.*"
    // is "*", which cannot be a suffix, so the dialog then appends nothing.
    if (strSuffix.contains(QLatin1Char('*')) || strSuffix.contains(QLatin1Char('?')))
        return {};
    return strSuffix;
}

CListExport::EResult CListExport::WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    // Opening already discards the old content, so a later write failure leaves a file that is
    // empty or incomplete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return EResult::CannotCreate;
    // A full disk often shows only when the buffer is flushed, so every step is checked.
    const bool bWritten = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // The error is read after close() so that a failure while closing counts too; bWritten keeps
    // the outcome of the steps before it.
    return bWritten && file.error() == QFileDevice::NoError ? EResult::Saved : EResult::WriteFailed;
}

std::unique_ptr<QFileDialog> CListExport::MakeSaveDialog(const SSaveRequest& request,
                                                         QWidget* pParent)
{
    // The caller owns the dialog. The native one is switched off before the other properties are
    // set, because that choice decides which dialog they apply to.
    auto pDialog = std::make_unique<QFileDialog>(pParent);
    // Qt's own dialog, so that its icons come from names only (a desktop's native dialog
    // brings its own type guessing).
    pDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // The dialog does not take ownership of the provider, which must outlive it; one static object
    // serves every dialog made here.
    static CNameOnlyIconProvider s_provider;
    pDialog->setIconProvider(&s_provider);
    pDialog->setAcceptMode(QFileDialog::AcceptSave);
    pDialog->setFileMode(QFileDialog::AnyFile);
    // The dialog has to ask before replacing a file, because WriteFile truncates without asking.
    pDialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    pDialog->setNameFilters(request.m_lstFilters);
    pDialog->setDefaultSuffix(request.m_strDefaultSuffix);
    // A folder is only opened, with no name filled in; a file path selects both its folder and its
    // name.
    if (QFileInfo(request.m_strInitialPath).isDir())
        pDialog->setDirectory(request.m_strInitialPath);
    else if (!request.m_strInitialPath.isEmpty())
        pDialog->selectFile(request.m_strInitialPath);
    return pDialog;
}

QString CListExport::RunSaveDialog(const SSaveRequest& request, QWidget* pParent) const
{
    const std::unique_ptr<QFileDialog> pDialog = MakeSaveDialog(request, pParent);
    if (pDialog->exec() != QDialog::Accepted)
        return {};
    return pDialog->selectedFiles().value(0);
}
