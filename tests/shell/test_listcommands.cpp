// Save As of the message history: the file names the user the frame says is picked.
#include "platform/CSettingsStore.h"
#include "shell/CListCommands.h"
#include "views/CClientMessagesView.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The message view holds the same line for both rows, so the outcome depends only on the subject
// that the history callback returns.
struct SHistoryCase
{
    const char* m_pszLabel;
    CListCommands::SHistorySubject m_subject;
    bool m_bWritten;        // false: refused as empty, with a warning
    QByteArrayList m_lstIn; // lines the written file holds, in order
};

class HistorySaveAs : public ::testing::TestWithParam<SHistoryCase>
{
};

TEST_P(HistorySaveAs, NamesTheSuppliedUserOrRefusesWhenNobodyIsPicked)
{
    const SHistoryCase& row = GetParam();
    QTemporaryDir dir;
    CSettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    CClientMessagesView history(settings);
    history.ShowUserMessages({"03/15/2010 14:21:00;hi there"});

    CListCommands commands;
    commands.AddView(&history, {});
    commands.SetHistoryView(&history, [&] { return row.m_subject; });
    const QString strPath = dir.filePath(QStringLiteral("history.txt"));
    CListExport* pExport = commands.Export(&history);
    ASSERT_NE(pExport, nullptr);
    // The two callbacks take the place of the file dialog and the message box, so they must be set
    // before SaveAs runs.
    pExport->m_fnChooseFile = [&](const CListExport::SSaveRequest&) { return strPath; };
    QStringList lstWarnings;
    pExport->m_fnShowMessage = [&](QMessageBox::Icon, const QString& strText) {
        lstWarnings << strText;
    };

    commands.SaveAs(&history, nullptr);

    QFile file(strPath);
    // The directory is new, so the file can only come from this SaveAs. A written file goes with
    // no warning, a refusal with at least one.
    ASSERT_EQ(file.exists(), row.m_bWritten);
    EXPECT_EQ(lstWarnings.isEmpty(), row.m_bWritten) << lstWarnings.join(u'|').toStdString();
    if (!row.m_bWritten)
        return;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    qsizetype nAt = 0;
    for (const QByteArray& strLine : row.m_lstIn) {
        // Each search starts at the previous match, so the lines must come in order, with other
        // text allowed between them.
        nAt = bytes.indexOf(strLine, nAt);
        EXPECT_GE(nAt, 0) << strLine.toStdString() << " in\n" << bytes.toStdString();
        // A miss leaves -1 in nAt, which indexOf would take as a position counted from the end, so
        // the search stops here.
        if (nAt < 0)
            return;
    }
}

// The labels become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Subjects, HistorySaveAs,
    ::testing::Values(SHistoryCase{"Picked",
                                   {"bob", QStringLiteral("User IP:10.0.0.2, Port:1002")},
                                   true,
                                   {"Client:bob\r\n", "User IP:10.0.0.2, Port:1002\r\n",
                                    "hi there"}},
                      SHistoryCase{"NobodyPicked", {}, false, {}}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

} // namespace
