// The install tree made by `cmake --install` into a temporary prefix (the InstallTree fixture):
// every file in place, a valid desktop entry, systemd units naming the installed program, and
// an installed program that finds its French module in the share folder.
#include "tests/integration/CChildProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QString kPrefix = QStringLiteral(VELINTO_INSTALL_PREFIX);

QString Installed(const QString& strPath)
{
    return kPrefix + u'/' + strPath;
}

QString ReadText(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs a tool to its end; its exit code, or -1 when it did not run or end in time.
int RunTool(const QString& strTool, const QStringList& args, QString& strOutput)
{
    CChildProcess tool;
    if (!tool.Start(strTool, args))
        return -1;
    const std::optional<int> nExit = tool.WaitForExit();
    strOutput = tool.Output() + tool.Errors();
    return nExit.value_or(-1);
}

TEST(InstallTree, EveryFileIsInPlace)
{
    for (const char* pszPath :
         {"bin/velinto-server", "bin/velinto-chat", "share/velinto-server/VelintoFr.rcc",
          "share/icons/hicolor/scalable/apps/velinto-server.svg",
          "share/applications/velinto-server.desktop", "share/doc/velinto-server/README.md",
          "lib/systemd/user/velinto-server.service",
          "share/velinto-server/systemd/velinto-server.service",
          "share/velinto-server/systemd/velinto-server-system.service"}) {
        const QFileInfo info(Installed(QString::fromUtf8(pszPath)));
        EXPECT_TRUE(info.isFile() && info.size() > 0) << pszPath;
    }
    for (const char* pszProgram : {"bin/velinto-server", "bin/velinto-chat"})
        EXPECT_TRUE(QFileInfo(Installed(QString::fromUtf8(pszProgram))).isExecutable())
            << pszProgram;
    EXPECT_TRUE(ReadText(Installed(QStringLiteral("share/icons/hicolor/scalable/apps/"
                                                  "velinto-server.svg")))
                    .contains(QStringLiteral("<svg")));
}

TEST(InstallTree, ProgramIconsHaveTheirThemeSizes)
{
    for (int nSize : {16, 32, 48, 256}) {
        const QString strPath = Installed(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/velinto-server.png").arg(nSize));
        QImageReader reader(strPath);
        EXPECT_EQ(reader.format(), "png") << strPath.toStdString();
        EXPECT_EQ(reader.size(), QSize(nSize, nSize)) << strPath.toStdString();
        // Drawn, not blank: the centre of the icon is opaque.
        const QImage image = reader.read();
        EXPECT_EQ(qAlpha(image.pixel(nSize / 2, nSize / 3)), 255) << nSize;
    }
}

TEST(InstallTree, DesktopEntryIsValidAndStartsTheInstalledProgram)
{
    const QString strEntry = Installed(QStringLiteral("share/applications/velinto-server.desktop"));
    const QString strText = ReadText(strEntry);
    EXPECT_TRUE(strText.contains(QStringLiteral("\nExec=%1/bin/velinto-server\n").arg(kPrefix)))
        << strText.toStdString();
    EXPECT_TRUE(strText.contains(QStringLiteral("\nIcon=velinto-server\n")));

    const QString strTool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (strTool.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian package "
                        "desktop-file-utils; scripts/setup-deps.sh installs it)";
    QString strOutput;
    EXPECT_EQ(RunTool(strTool, {strEntry}, strOutput), 0) << strOutput.toStdString();
    EXPECT_TRUE(strOutput.trimmed().isEmpty()) << strOutput.toStdString();
}

struct SUnitCase
{
    const char* m_pszCase;
    const char* m_pszPath;
    const char* m_pszWantedBy;
};

void PrintTo(const SUnitCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszPath;
}

class SystemdUnitTest : public ::testing::TestWithParam<SUnitCase>
{
};

TEST_P(SystemdUnitTest, RunsTheInstalledProgramHeadlessAndStopsItWithSigterm)
{
    const QString strUnit = Installed(QString::fromUtf8(GetParam().m_pszPath));
    const QStringList lstLines = ReadText(strUnit).split(u'\n');
    for (const QString& strWanted :
         {QStringLiteral("ExecStart=%1/bin/velinto-server --headless").arg(kPrefix),
          QStringLiteral("Restart=on-failure"), QStringLiteral("KillSignal=SIGTERM"),
          QStringLiteral("StandardOutput=journal"),
          QStringLiteral("WantedBy=%1").arg(QString::fromUtf8(GetParam().m_pszWantedBy))})
        EXPECT_TRUE(lstLines.contains(strWanted)) << strWanted.toStdString();

    const QString strTool = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (strTool.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed: unit syntax not verified";
    QString strOutput;
    EXPECT_EQ(RunTool(strTool, {QStringLiteral("verify"), strUnit}, strOutput), 0)
        << strOutput.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Units, SystemdUnitTest,
    ::testing::Values(
        SUnitCase{"UserUnit", "lib/systemd/user/velinto-server.service", "default.target"},
        SUnitCase{"UserUnitCopy", "share/velinto-server/systemd/velinto-server.service",
                  "default.target"},
        SUnitCase{"SystemUnit", "share/velinto-server/systemd/velinto-server-system.service",
                  "multi-user.target"}),
    [](const auto& info) { return std::string(info.param.m_pszCase); });

// The installed program has no VelintoFr.rcc beside it: French comes from
// <prefix>/share/velinto-server.
TEST(InstallTree, InstalledProgramFindsTheFrenchModuleInTheShareFolder)
{
    ASSERT_FALSE(QFile::exists(Installed(QStringLiteral("bin/VelintoFr.rcc"))));
    const quint16 nPort = FreePort();
    CChildProcess server;
    ASSERT_TRUE(server.Start(
        Installed(QStringLiteral("bin/velinto-server")),
        {QStringLiteral("--headless"), QStringLiteral("--port"), QString::number(nPort)},
        "[Settings]\nLanguage=0\n"));
    EXPECT_TRUE(server.WaitForOutput(
        QStringLiteral("Serveur démarré et en attente sur le port %1!").arg(nPort)))
        << server.Output().toStdString() << server.Errors().toStdString();
    server.Terminate();
    EXPECT_EQ(server.WaitForExit(), 0);
    EXPECT_TRUE(server.Output().contains(QStringLiteral("Serveur arrêté et au repos!")));
}

} // namespace
