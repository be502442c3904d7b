// The install tree made by `cmake --install` into a temporary prefix (the InstallTree fixture):
// every file in place, a valid desktop entry, systemd units naming the installed program, and
// an installed program that finds its French module in the share folder.
#include "tests/support/CChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QList>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace {

// Checks the finished install tree from outside, through its files and the programs in it.
// Installed() turns a path relative to the prefix into a full one, ReadText() loads a file for
// text checks, and RunTool() hands a file to an external checker and collects its verdict. Where a
// test has both text or file checks and an external tool, the tool comes last, so a machine
// without it still gets the other results before the skip. Units and manual pages are
// table-driven, one row per file, and the last test starts the installed server itself.
const QString kPrefix = QStringLiteral(VELINTO_INSTALL_PREFIX);

// The argument is relative to the prefix and has no leading slash: with the prefix /tmp/p, "bin/x"
// gives "/tmp/p/bin/x".
QString Installed(const QString& strPath)
{
    return kPrefix + u'/' + strPath;
}

// A file that cannot be opened reads as an empty string, so a check that some text is present
// fails for it, but a check that text is absent would pass.
QString ReadText(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A variable of a child's environment: name, value.
using TEnvVar = std::pair<QString, QString>;

// Runs a tool to its end, with lstEnv added to its environment; its exit code, or -1 when it
// did not run or end in time.
int RunTool(const QString& strTool, const QStringList& args, QString& strOutput,
            const QList<TEnvVar>& lstEnv = {})
{
    CChildProcess tool;
    // The variables are set before Start(), because a process receives its environment when it is
    // started.
    for (const auto& [strName, strValue] : lstEnv)
        tool.SetEnv(strName, strValue);
    // On this path strOutput keeps whatever the caller had in it.
    if (!tool.Start(strTool, args))
        return -1;
    const std::optional<int> nExit = tool.WaitForExit();
    // Both streams are joined, normal output first, so a caller that demands silence or prints a
    // failure covers the two at once. This happens before the exit code is judged, so a run that
    // timed out still shows what it wrote.
    strOutput = tool.Output() + tool.Errors();
    return nExit.value_or(-1);
}

TEST(InstallTree, EveryFileIsInPlace)
{
    for (const char* pszPath :
         {"bin/velinto-server", "bin/velinto-chat", "share/velinto-server/VelintoFr.rcc",
          "share/icons/hicolor/scalable/apps/velinto-server.svg",
          "share/applications/velinto-server.desktop", "share/doc/velinto-server/README.md",
          "share/doc/velinto-server/LICENSE", "share/doc/velinto-server/CHANGELOG.md",
          "share/metainfo/com.quorvane.VelintoServer.metainfo.xml",
          "share/man/man1/velinto-server.1.gz", "share/man/man1/velinto-chat.1.gz",
          "lib/systemd/user/velinto-server.service", "lib/systemd/user/velinto-server@.service",
          "lib/systemd/system/velinto-server.service",
          "lib/systemd/system/velinto-server@.service"}) {
        const QFileInfo info(Installed(QString::fromUtf8(pszPath)));
        // The size test catches a file that was created but left empty. EXPECT rather than ASSERT
        // lets one run report each missing path.
        EXPECT_TRUE(info.isFile() && info.size() > 0) << pszPath;
    }
    // Being a non-empty file says nothing about permissions, so the execute bit of the programs is
    // checked separately.
    for (const char* pszProgram : {"bin/velinto-server", "bin/velinto-chat"})
        EXPECT_TRUE(QFileInfo(Installed(QString::fromUtf8(pszProgram))).isExecutable())
            << pszProgram;
    EXPECT_TRUE(ReadText(Installed(QStringLiteral("share/icons/hicolor/scalable/apps/"
                                                  "velinto-server.svg")))
                    .contains(QStringLiteral("<svg")));
}

TEST(InstallTree, ProgramIconsHaveTheirThemeSizes)
{
    // One arg() call replaces both %1 marks, so 48 gives the folder "48x48".
    for (int nSize : {16, 32, 48, 256}) {
        const QString strPath = Installed(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/velinto-server.png").arg(nSize));
        QImageReader reader(strPath);
        // Format and size are asked for before read(), since the reader reports an empty format
        // once the image has been consumed. A missing or unreadable file also gives an empty
        // format and fails here.
        EXPECT_EQ(reader.format(), "png") << strPath.toStdString();
        EXPECT_EQ(reader.size(), QSize(nSize, nSize)) << strPath.toStdString();
        // Drawn, not blank: the centre of the icon is opaque.
        const QImage image = reader.read();
        // The sample lies halfway across and a third of the way down, in whole pixels: (24, 16)
        // for size 48 and (8, 5) for size 16.
        EXPECT_EQ(qAlpha(image.pixel(nSize / 2, nSize / 3)), 255) << nSize;
    }
}

TEST(InstallTree, DesktopEntryIsValidAndStartsTheInstalledProgram)
{
    const QString strEntry = Installed(QStringLiteral("share/applications/velinto-server.desktop"));
    const QString strText = ReadText(strEntry);
    // The line breaks on both sides make this a whole-line match, so an Exec line with extra
    // arguments or another prefix does not pass.
    EXPECT_TRUE(strText.contains(QStringLiteral("\nExec=%1/bin/velinto-server\n").arg(kPrefix)))
        << strText.toStdString();
    EXPECT_TRUE(strText.contains(QStringLiteral("\nIcon=velinto-server\n")));

    const QString strTool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (strTool.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian package "
                        "desktop-file-utils; scripts/setup-deps.sh installs it)";
    QString strOutput;
    EXPECT_EQ(RunTool(strTool, {strEntry}, strOutput), 0) << strOutput.toStdString();
    // The validator can print warnings and still exit with 0, so its output has to be empty as
    // well.
    EXPECT_TRUE(strOutput.trimmed().isEmpty()) << strOutput.toStdString();
}

struct SUnitCase
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters and digits.
    const char* m_pszCase;
    const char* m_pszPath;
    // Appended directly to "--headless", so a non-empty value has to begin with its own space.
    const char* m_pszArguments; // after --headless
    const char* m_pszWantedBy;
    // Selects the checks that differ: user units must not order themselves after the network
    // target, and system units must also pass the exposure limit.
    bool m_bSystem;
};

// GoogleTest finds this overload through the namespace of SUnitCase and uses it to show the row in
// failure messages, so it has to stay in the same namespace as the type.
void PrintTo(const SUnitCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszPath;
}

class SystemdUnitTest : public ::testing::TestWithParam<SUnitCase>
{
};

// Each unit runs the installed program headless, waits for its readiness notice, does not
// restart it after a usage error, and stops it with SIGTERM; the system units are hardened.
TEST_P(SystemdUnitTest, RunsTheInstalledProgramHeadlessAndStopsItWithSigterm)
{
    const SUnitCase& row = GetParam();
    const QString strUnit = Installed(QString::fromUtf8(row.m_pszPath));
    // With the text split into lines, contains() compares complete lines, so a setting that is
    // commented out or has something appended does not count.
    const QStringList lstLines = ReadText(strUnit).split(u'\n');
    // The two-argument arg() fills both marks in one pass and leaves "%i" alone. For a template
    // row the expected line ends in "--headless --port %i", where systemd puts the instance name
    // in place of %i.
    for (const QString& strWanted :
         {QStringLiteral("ExecStart=%1/bin/velinto-server --headless%2")
              .arg(kPrefix, QString::fromUtf8(row.m_pszArguments)),
          QStringLiteral("Type=notify"), QStringLiteral("Restart=on-failure"),
          QStringLiteral("RestartPreventExitStatus=2"), QStringLiteral("KillSignal=SIGTERM"),
          QStringLiteral("StandardOutput=journal"),
          QStringLiteral("WantedBy=%1").arg(QString::fromUtf8(row.m_pszWantedBy))})
        EXPECT_TRUE(lstLines.contains(strWanted)) << strWanted.toStdString();
    // A user manager has no network.target worth waiting for.
    if (!row.m_bSystem) {
        // This would also hold for an unreadable file, but the wanted lines above have already
        // failed in that case.
        EXPECT_FALSE(lstLines.contains(QStringLiteral("After=network.target")));
    }

    const QString strTool = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (strTool.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed: unit syntax not verified";
    // Documentation=man:velinto-server(1) is checked against the installed page.
    const QList<TEnvVar> lstManPath = {
        {QStringLiteral("MANPATH"), Installed(QStringLiteral("share/man")) + u':'}};
    QString strOutput;
    // The colon at the end of MANPATH makes man add its default folders after the installed ones,
    // so a unit may also refer to pages of the system.
    EXPECT_EQ(RunTool(strTool, {QStringLiteral("verify"), strUnit}, strOutput, lstManPath), 0)
        << strOutput.toStdString();
    // The tool exits with a non-zero code when the exposure is above the threshold: a unit rated
    // 2.1 counts as 21 and fails.
    if (row.m_bSystem) {
        // Exposure 2.0 of 10 at most (the threshold counts tenths).
        EXPECT_EQ(RunTool(strTool,
                          {QStringLiteral("security"), QStringLiteral("--offline=yes"),
                           QStringLiteral("--threshold=20"), strUnit},
                          strOutput, lstManPath),
                  0)
            << strOutput.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, SystemdUnitTest,
    ::testing::Values(SUnitCase{"UserUnit", "lib/systemd/user/velinto-server.service", "",
                                "default.target", false},
                      SUnitCase{"UserTemplate", "lib/systemd/user/velinto-server@.service",
                                " --port %i", "default.target", false},
                      SUnitCase{"SystemUnit", "lib/systemd/system/velinto-server.service", "",
                                "multi-user.target", true},
                      SUnitCase{"SystemTemplate", "lib/systemd/system/velinto-server@.service",
                                " --port %i", "multi-user.target", true}),
    [](const auto& info) { return std::string(info.param.m_pszCase); });

struct SManPageCase
{
    // The page's file name without ".gz"; the test name is cut out of it too, so it needs a '-'
    // followed later by a '.'.
    const char* m_pszPage;
    QStringList m_lstSections;
};

void PrintTo(const SManPageCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszPage;
}

class ManPageTest : public ::testing::TestWithParam<SManPageCase>
{
};

// The installed page renders without a single warning and holds the sections an operator
// looks for.
TEST_P(ManPageTest, RendersWithoutWarnings)
{
    const QString strPage = Installed(
        QStringLiteral("share/man/man1/%1.gz").arg(QString::fromUtf8(GetParam().m_pszPage)));
    // Comes before the search for man, so a page that was not installed fails the test even on a
    // machine that would skip the rendering.
    ASSERT_TRUE(QFileInfo(strPage).isFile()) << strPage.toStdString();
    const QString strMan = QStandardPaths::findExecutable(QStringLiteral("man"));
    if (strMan.isEmpty())
        GTEST_SKIP() << "man is not installed (Debian package man-db)";
    CChildProcess man;
    // A fixed width keeps the layout independent of the terminal or environment the tests run in.
    man.SetEnv(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    // With -l the argument is taken as a file, not looked up as a page name, so no other installed
    // copy can be rendered by mistake.
    ASSERT_TRUE(man.Start(strMan, {QStringLiteral("--warnings"), QStringLiteral("-l"), strPage}));
    EXPECT_EQ(man.WaitForExit(), 0);
    // The warnings must be told apart from the rendered page, which is why this test drives the
    // child directly instead of using RunTool(), which joins the streams.
    EXPECT_TRUE(man.Errors().trimmed().isEmpty()) << man.Errors().toStdString();
    // A heading stands alone on an unindented line; the line breaks around it keep the same word
    // in running text from matching.
    for (const QString& strSection : GetParam().m_lstSections)
        EXPECT_TRUE(man.Output().contains(u'\n' + strSection + u'\n')) << strSection.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ManPageTest,
    ::testing::Values(SManPageCase{"velinto-server.1",
                                   {"NAME", "SYNOPSIS", "OPTIONS", "SETTINGS", "SIGNALS",
                                    "EXIT STATUS", "FILES"}},
                      SManPageCase{"velinto-chat.1",
                                   {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS"}}),
    [](const auto& info) {
        std::string strName = info.param.m_pszPage;
        // Takes the part between '-' and '.', as test names may not contain either. In
        // "velinto-server.1" they are at 7 and 14, so 6 characters from position 8 give "server".
        return strName.substr(strName.find('-') + 1, strName.find('.') - strName.find('-') - 1);
    });

// Installed programs carry no symbol table or debug sections.
TEST(InstallTree, ProgramsAreStripped)
{
    const QString strReadelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (strReadelf.isEmpty())
        GTEST_SKIP() << "readelf is not installed (Debian package binutils)";
    for (const char* pszProgram : {"bin/velinto-server", "bin/velinto-chat"}) {
        QString strOutput;
        ASSERT_EQ(RunTool(strReadelf,
                          {QStringLiteral("--section-headers"), QStringLiteral("--wide"),
                           Installed(QString::fromUtf8(pszProgram))},
                          strOutput),
                  0)
            << pszProgram;
        // Shows that the listing really names sections; without it, the two absence checks below
        // would also pass on empty output.
        EXPECT_TRUE(strOutput.contains(QStringLiteral(".text"))) << pszProgram;
        EXPECT_FALSE(strOutput.contains(QStringLiteral(".symtab"))) << pszProgram;
        // The common prefix covers the whole family, such as .debug_info and .debug_line.
        EXPECT_FALSE(strOutput.contains(QStringLiteral(".debug_"))) << pszProgram;
    }
}

TEST(InstallTree, MetainfoIsValid)
{
    const QString strFile =
        Installed(QStringLiteral("share/metainfo/com.quorvane.VelintoServer.metainfo.xml"));
    // Ties the metainfo to the desktop entry by its file name, so renaming that entry means
    // changing this text as well.
    ASSERT_TRUE(ReadText(strFile).contains(QStringLiteral("<launchable type=\"desktop-id\">"
                                                          "velinto-server.desktop</launchable>")));
    const QString strTool = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (strTool.isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed (Debian package appstream)";
    QString strOutput;
    // The --no-net option keeps the result independent of whether web addresses in the file can be
    // reached.
    EXPECT_EQ(RunTool(strTool, {QStringLiteral("validate"), QStringLiteral("--no-net"), strFile},
                      strOutput),
              0)
        << strOutput.toStdString();
}

// The installed program has no VelintoFr.rcc beside it: French comes from
// <prefix>/share/velinto-server.
TEST(InstallTree, InstalledProgramFindsTheFrenchModuleInTheShareFolder)
{
    // A module beside the program could supply the French text by itself, and the test would then
    // prove nothing about the share folder.
    ASSERT_FALSE(QFile::exists(Installed(QStringLiteral("bin/VelintoFr.rcc"))));
    const quint16 nPort = FreePort();
    CChildProcess server;
    ASSERT_TRUE(server.Start(
        Installed(QStringLiteral("bin/velinto-server")),
        {QStringLiteral("--headless"), QStringLiteral("--port"), QString::number(nPort)},
        "[Settings]\nLanguage=0\n"));
    // This one line shows both that the French text was loaded and that the server is up, so the
    // stop request below is not sent during start-up.
    EXPECT_TRUE(server.WaitForOutput(
        QStringLiteral("Serveur démarré et en attente sur le port %1!").arg(nPort)))
        << server.Output().toStdString() << server.Errors().toStdString();
    server.Terminate();
    EXPECT_EQ(server.WaitForExit(), 0);
    // Read after the exit, when the server has written its last line; the stop message has to be
    // French too.
    EXPECT_TRUE(server.Output().contains(QStringLiteral("Serveur arrêté et au repos!")));
}

} // namespace
