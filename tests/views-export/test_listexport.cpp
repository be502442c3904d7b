// Save As of a list: the exact bytes of each file layout, and the command's dialogs, messages
// and failures.

#include "FakeList.h"

#include "platform/CResourceModule.h"
#include "views/CListExport.h"
#include "views/CListPrinter.h"
#include "views/ListOutput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The rule line of the default layout: 79 dashes and CR LF, 81 bytes.
const QByteArray kDashes = QByteArray(79, '-') + "\r\n";
const QStringList kLogColumns = {"Time", "From", "Message"};

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    // A file that cannot be opened gives a marker, so it cannot pass for one that was written
    // empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The bytes come from a function rather than a value, so the export runs inside the trace that
// names its case.
struct SLayoutCase
{
    const char* m_pszName;
    std::function<QByteArray()> m_fnBytes;
    QByteArray m_expected;
};

TEST(ListExportLayout, WritesEachViewsLinesByteForByte)
{
    // The expected rows keep the source's order. With tab stops every 8 columns, "Time" and two
    // tabs reach column 16 and five spaces reach 21; in a row, the 19 characters of the time and
    // two spaces reach 21 as well, so "From" stands above the senders.
    const CFakeList serverLog("Server communication", kLogColumns,
                              {{"12/24/2026 10:00:09", "ann", "ann signed in."},
                               {"12/24/2026 10:00:05", "Server", "Connection refused."},
                               {"12/24/2026 10:00:00", "Server", "Server started."}});
    const CFakeList clientsLog("Client's communication", kLogColumns,
                               {{"12/24/2026 10:01:00", "Zoé", "5 € please\tnow\nand later"},
                                {"12/24/2026 10:02:00", "名前", "Ünïcödé outside: 日本"}});
    const CFakeList emptyLog("Server communication", kLogColumns);
    const CFakeList users("Client's", {"Users"}, {{""}, {"alice"}, {"bob"}});
    // The semicolons must come through unchanged.
    const CFakeList history(
        "Client's", {"Time", "Message"},
        {{"03/15/2010 14:21:13", "see you"}, {"03/15/2010 14:20:05", "hello all; and; more"}});
    // The expected text of the clients log is split after \xEF and \xF6 because a hex escape takes
    // in every hex digit that follows it; the next letters, c and d, would otherwise be read as
    // part of the number.
    const SLayoutCase cases[] = {
        {"server log, newest row first", [&] { return CListExport::LogFile(serverLog); },
         "Velinto (Server) - Server communication\r\n" + kDashes +
             "Time\t\t     From\t\tMessage\r\n" + kDashes +
             "12/24/2026 10:00:09  ann\t\tann signed in.\r\n"
             "12/24/2026 10:00:05  Server\t\tConnection refused.\r\n"
             "12/24/2026 10:00:00  Server\t\tServer started.\r\n"},
        {"clients log in Windows-1252, tabs kept, line feeds as CR LF, others as ?",
         [&] { return CListExport::LogFile(clientsLog); },
         "Velinto (Server) - Client's communication\r\n" + kDashes +
             "Time\t\t     From\t\tMessage\r\n" + kDashes +
             "12/24/2026 10:01:00  Zo\xE9\t\t5 \x80 please\tnow\r\nand later\r\n"
             "12/24/2026 10:02:00  ??\t\t\xDCn\xEF"
             "c\xF6"
             "d\xE9 outside: ??\r\n"},
        {"log without rows: the four heading lines", [&] { return CListExport::LogFile(emptyLog); },
         "Velinto (Server) - Server communication\r\n" + kDashes +
             "Time\t\t     From\t\tMessage\r\n" + kDashes},
        {"users list, a connection without a name as an empty line",
         [&] { return CListExport::UsersFile(users); },
         "Velinto (Server) - Client's\r\n" + kDashes + "Users\r\n" + kDashes +
             "\r\nalice\r\nbob\r\n"},
        {"message history of one user",
         [&] {
             // The user's name and details are passed beside the list: the name goes into the
             // heading in place of the list title, and the details get a line of their own between
             // two rules.
             return CListExport::HistoryFile(
                 history, "alice",
                 "User IP:192.168.0.7, Port:1038, Total messages:2, Session time:0 Days, "
                 "00:01:05");
         },
         "Velinto (Server) - Client:alice\r\n" + kDashes +
             "User IP:192.168.0.7, Port:1038, Total messages:2, Session time:0 Days, "
             "00:01:05\r\n" +
             kDashes + "Time\t\t    Message\r\n" + kDashes +
             "03/15/2010 14:21:13  see you\r\n"
             "03/15/2010 14:20:05  hello all; and; more\r\n"},
    };
    for (const SLayoutCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        EXPECT_EQ(c.m_fnBytes(), c.m_expected);
    }
}

TEST(ListExportLayout, TakesProductTitleAndDashesFromTheCurrentModule)
{
    const std::unique_ptr<CResourceModule> pFrench = CResourceModule::Load(
        QStringLiteral(TEST_EXPORT_MODULE_FILE), QStringLiteral(":/module/exporttest"));
    // Stops here when the module did not load, before it is made current.
    ASSERT_NE(pFrench, nullptr);
    CResourceModule::SetCurrent(pFrench.get());
    const CFakeList log("Communication serveur", {"Temps", "De", "Message"},
                        {{"2026-12-24 10:00:00", "Serveur", "Serveur démarré."}});
    const QByteArray bytes = CListExport::LogFile(log);
    // The bytes are already taken. pFrench is destroyed when the test ends, so it must not stay
    // the current module for the tests that follow.
    CResourceModule::SetCurrent(nullptr);
    // The rule is now the module's "=====" instead of 79 dashes, while the tabs, the spaces and
    // the encoding stay the same.
    EXPECT_EQ(bytes, "Velinto (Serveur) - Communication serveur\r\n=====\r\n"
                     "Temps\t\t     De\t\tMessage\r\n=====\r\n"
                     "2026-12-24 10:00:00  Serveur\t\tServeur d\xE9marr\xE9.\r\n");
}

TEST(ListExportDialog, FiltersAndSuffixFromTheirStrings)
{
    // Input is a run of label|pattern pairs ended by "||", and each pair must give one Qt filter.
    // A label without its pattern gets it added, semicolons turn into spaces, and *.* turns into
    // *: "Text|*.txt;*.log||" gives "Text (*.txt *.log)".
    struct SCase
    {
        const char* m_pszFilter;
        QStringList m_lstExpected;
    } cases[] = {
        {"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", {"Text Files (*.txt)", "All Files (*)"}},
        {"Fichiers texte (*.txt)|*.txt|Tous les fichiers (*.*)|*.*||",
         {"Fichiers texte (*.txt)", "Tous les fichiers (*)"}},
        {"Text|*.txt;*.log||", {"Text (*.txt *.log)"}},
        {"", {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszFilter);
        EXPECT_EQ(CListExport::DialogFilters(QString::fromUtf8(c.m_pszFilter)), c.m_lstExpected);
    }
    // The suffix keeps its case, may be given without "*.", and is empty for *.*, which names no
    // extension.
    EXPECT_EQ(CListExport::DefaultSuffix("*.Txt"), "Txt");
    EXPECT_EQ(CListExport::DefaultSuffix("txt"), "txt");
    EXPECT_EQ(CListExport::DefaultSuffix("*.*"), "");
}

// The command with its dialog and message box replaced.
class ListExportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(m_dir.isValid());
        // Records the request and answers with m_strAnswer as it stands at the time of the call,
        // so a test sets the answer before it saves.
        m_export.m_fnChooseFile = [this](const CListExport::SSaveRequest& request) {
            m_arrRequests.push_back(request);
            return m_strAnswer;
        };
        // Messages are kept in the order shown, and no box waits for a click.
        m_export.m_fnShowMessage = [this](QMessageBox::Icon icon, const QString& strText) {
            m_arrMessages.emplace_back(icon, strText);
        };
    }

    CListExport::EResult Save(const IListSource& list)
    {
        return m_export.SaveAs(list, CListExport::LogFile);
    }

    // GoogleTest builds a new fixture for each test, so the folder and both records start empty;
    // the folder is removed with its contents afterwards.
    QTemporaryDir m_dir;
    CListExport m_export;
    QString m_strAnswer; // what the operator chooses; empty = Cancel
    std::vector<CListExport::SSaveRequest> m_arrRequests;
    std::vector<std::pair<QMessageBox::Icon, QString>> m_arrMessages;
    // One row is enough for the list not to count as empty.
    CFakeList m_log{"Server communication", kLogColumns, {{"t", "Server", "Server started."}}};
};

TEST_F(ListExportCommand, EmptyListIsReportedWithoutDialog)
{
    const CFakeList empty("Server communication", kLogColumns);
    EXPECT_EQ(Save(empty), CListExport::EResult::Empty);
    // A view's own reason (the history without a selected user) counts the same.
    EXPECT_EQ(m_export.SaveAs(m_log, CListExport::LogFile, true), CListExport::EResult::Empty);
    // Neither call got as far as asking for a file.
    EXPECT_TRUE(m_arrRequests.empty());
    const std::pair<QMessageBox::Icon, QString> expected{
        QMessageBox::Warning, "The selected list is empty and can't be saved."};
    // Comparing whole vectors also proves that each call showed exactly one message.
    EXPECT_EQ(m_arrMessages, (std::vector{expected, expected}));
}

TEST_F(ListExportCommand, SavesAndOffersTheChosenPathNextTime)
{
    const QString strPath = m_dir.filePath("log.txt");
    {
        QFile old(strPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'x')); // longer than the export: replaced whole
    }
    m_strAnswer = strPath;
    EXPECT_EQ(Save(m_log), CListExport::EResult::Saved);
    EXPECT_EQ(ReadAll(strPath), CListExport::LogFile(m_log));
    EXPECT_TRUE(m_arrMessages.empty());

    m_strAnswer.clear(); // Cancel: nothing changes
    EXPECT_EQ(Save(m_log), CListExport::EResult::Cancelled);
    EXPECT_EQ(m_export.RememberedPath(), strPath);
    EXPECT_TRUE(m_arrMessages.empty());

    // The cancelled save asked for a file too, hence two requests. This check is fatal because the
    // lines below index both.
    ASSERT_EQ(m_arrRequests.size(), 2u);
    // The first dialog starts where the first print to a file is proposed.
    EXPECT_EQ(m_arrRequests[0].m_strInitialPath, ListOutput::DocumentsFolder());
    // Just the folder is compared, since the file name is the printer's own.
    EXPECT_EQ(QFileInfo(CListPrinter::DefaultPdfPath(QStringLiteral("Users"))).absolutePath(),
              ListOutput::DocumentsFolder());
    EXPECT_EQ(m_arrRequests[1].m_strInitialPath, strPath);
    EXPECT_EQ(m_arrRequests[0].m_lstFilters, QStringList({"Text Files (*.txt)", "All Files (*)"}));
    EXPECT_EQ(m_arrRequests[0].m_strDefaultSuffix, "Txt");

    // Another view's export keeps its own path.
    const CListExport other;
    EXPECT_EQ(other.RememberedPath(), "");
}

TEST_F(ListExportCommand, PlatformDialogGetsFiltersSuffixAndRememberedPath)
{
    // With the replacement gone, SaveAs puts up a real QFileDialog.
    m_export.m_fnChooseFile = nullptr;
    QStringList lstFilters;
    QString strSuffix;
    QString strOffered;
    const auto answer = [&](const QString& strName) {
        // Saving blocks inside the dialog's own event loop, so the answer is queued beforehand as
        // a zero timer that fires once that loop runs. strName is copied because the parameter is
        // gone by then; the other captures refer to locals that outlive both saves.
        QTimer::singleShot(0, [&, strName] {
            auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // A failed check leaves only this lambda, before the null pointer would be used.
            ASSERT_NE(pDialog, nullptr);
            lstFilters = pDialog->nameFilters();
            strSuffix = pDialog->defaultSuffix();
            // Read before selectFile changes the selection, so this is the path the dialog opened
            // with.
            strOffered = pDialog->selectedFiles().value(0);
            pDialog->selectFile(strName);
            // Invoked by name because QFileDialog declares accept as protected.
            QMetaObject::invokeMethod(pDialog, "accept");
        });
    };
    answer(m_dir.filePath("saved"));
    EXPECT_EQ(Save(m_log), CListExport::EResult::Saved);
    EXPECT_EQ(lstFilters, QStringList({"Text Files (*.txt)", "All Files (*)"}));
    EXPECT_EQ(strSuffix, "Txt");
    // A name typed without an extension gets the default one.
    const QString strSaved = m_dir.filePath("saved.Txt");
    // The remembered path is the one with the suffix added, not the name as typed.
    EXPECT_EQ(m_export.RememberedPath(), strSaved);
    EXPECT_EQ(ReadAll(strSaved), CListExport::LogFile(m_log));

    answer(m_dir.filePath("other.txt"));
    EXPECT_EQ(Save(m_log), CListExport::EResult::Saved);
    // The second answer overwrote strOffered, so this shows that the second dialog opened with the
    // path of the first save.
    EXPECT_EQ(strOffered, strSaved);
    EXPECT_TRUE(m_arrMessages.empty());
}

TEST(ListExportDialog, OpensWhereItIsToldAndClosesAgain)
{
    struct SCase
    {
        const char* m_pszName;
        QString m_strInitialPath;
        QString m_strFolder;
    };
    // A folder whose files block a reader (/proc/kmsg) must not hold the dialog up.
    const SCase arrCases[] = {
        {"first time", ListOutput::DocumentsFolder(), ListOutput::DocumentsFolder()},
        {"after a failed save into /proc", QStringLiteral("/proc/velinto.txt"),
         QStringLiteral("/proc")},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszName);
        CListExport::SSaveRequest request;
        request.m_strInitialPath = c.m_strInitialPath;
        const std::unique_ptr<QFileDialog> pDialog = CListExport::MakeSaveDialog(request, nullptr);
        // Both sides are resolved, so a symbolic link on the way does not make the same folder
        // look like another.
        EXPECT_EQ(QFileInfo(pDialog->directory().absolutePath()).canonicalFilePath(),
                  QFileInfo(c.m_strFolder).canonicalFilePath());
        bool bLoaded = false;
        auto* pModel = pDialog->findChild<QFileSystemModel*>();
        ASSERT_NE(pModel, nullptr);
        // Connected before any waiting: the signal arrives while events are handled, and a later
        // connection could miss it.
        QObject::connect(pModel, &QFileSystemModel::directoryLoaded, [&] { bLoaded = true; });
        pDialog->show();
        // At most 200 turns of 10 ms, about two seconds. The loop ends without a failure even if
        // the signal has not come.
        for (int i = 0; i < 200 && !bLoaded; ++i)
            QTest::qWait(10);
        // Every row's type, as the detail view shows it.
        const QModelIndex root = pModel->index(pDialog->directory().absolutePath());
        // The returned types are not compared; what matters is that these calls come back instead
        // of blocking on a file.
        for (int nRow = 0; nRow < pModel->rowCount(root); ++nRow)
            pModel->type(pModel->index(nRow, 0, root));
        pDialog->reject();
    }
}

TEST_F(ListExportCommand, FileThatCannotBeCreatedIsReportedWithItsPath)
{
    // The folder "missing" is never made, so the file cannot be created in it.
    const QString strPath = m_dir.filePath("missing/log.txt");
    m_strAnswer = strPath;
    EXPECT_EQ(Save(m_log), CListExport::EResult::CannotCreate);
    EXPECT_FALSE(QFileInfo::exists(strPath));
    // Fatal, since the lines below read the first message.
    ASSERT_EQ(m_arrMessages.size(), 1u);
    EXPECT_EQ(m_arrMessages[0].first, QMessageBox::Critical);
    EXPECT_EQ(m_arrMessages[0].second,
              QStringLiteral("Unable to create file %1.  Operation failed.").arg(strPath));
    // Still offered next time.
    EXPECT_EQ(m_export.RememberedPath(), strPath);
}

TEST_F(ListExportCommand, WriteFailureIsReportedNotTakenForSuccess)
{
    // On Linux this device opens for writing but every write fails as if the disk were full, which
    // reaches the failure that comes after a successful open.
    QFile full(QStringLiteral("/dev/full"));
    // A system without the device skips the test instead of failing it.
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "/dev/full cannot be opened for writing here";
    full.close();
    m_strAnswer = QStringLiteral("/dev/full");
    EXPECT_EQ(Save(m_log), CListExport::EResult::WriteFailed);
    ASSERT_EQ(m_arrMessages.size(), 1u);
    EXPECT_EQ(m_arrMessages[0].first, QMessageBox::Critical);
    // The path is all that is checked in the text; the rest of the wording is left open.
    EXPECT_TRUE(m_arrMessages[0].second.contains("/dev/full"))
        << m_arrMessages[0].second.toStdString();
}

TEST_F(ListExportCommand, MessagesComeFromTheCurrentModule)
{
    const std::unique_ptr<CResourceModule> pFrench = CResourceModule::Load(
        QStringLiteral(TEST_EXPORT_MODULE_FILE), QStringLiteral(":/module/exporttest"));
    ASSERT_NE(pFrench, nullptr);
    CResourceModule::SetCurrent(pFrench.get());
    const CFakeList empty("x", kLogColumns);
    // The results are dropped here because other tests cover them; this one compares the texts.
    Save(empty);
    m_strAnswer = m_dir.filePath("missing/journal.txt");
    Save(m_log);
    // Reset before the checks: a failed ASSERT returns at once and would leave the current module
    // pointing at one that is being destroyed.
    CResourceModule::SetCurrent(nullptr);
    ASSERT_EQ(m_arrMessages.size(), 2u);
    EXPECT_EQ(m_arrMessages[0].second,
              "La liste sélectionnée est vide et ne peut pas être enregistrée.");
    // m_strAnswer still holds the path of the failed save, which the message must name.
    EXPECT_EQ(
        m_arrMessages[1].second,
        QStringLiteral("Impossible de créer le fichier %1.  Opération échouée.").arg(m_strAnswer));
}

} // namespace
