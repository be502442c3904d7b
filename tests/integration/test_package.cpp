// The Debian package built by CPack (the DebianPackage fixture): its control data, with the
// dependencies computed from the binaries, and its file list under /usr.
#include "tests/support/CChildProcess.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Reads the built package with dpkg-deb, without installing it. The fixture finds the tool and the
// single package file before each test, and DpkgDeb() runs one query and returns its text for the
// test to search. One test looks at the control fields, one at the file list and permissions, and
// one unpacks a single unit to standard output to see which program it starts.
const QString kPackageDir = QStringLiteral(VELINTO_PACKAGE_DIR);

// The package file, after skipping the test where the Debian tools are missing.
class DebianPackage : public ::testing::Test
{
protected:
    // A skip or a fatal failure here keeps the test body from running, so the tests can rely on
    // both members being set.
    void SetUp() override
    {
        m_strDpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
        if (m_strDpkgDeb.isEmpty())
            GTEST_SKIP() << "dpkg-deb is not installed (Debian package dpkg): no package to read";
        const QStringList debs =
            QDir(kPackageDir).entryList({QStringLiteral("velinto-server_*.deb")}, QDir::Files);
        // Exactly one match is required: with a second package left in the folder it would be
        // unclear which one is tested, and constFirst() must not be called on an empty list.
        ASSERT_EQ(debs.size(), 1) << debs.join(u' ').toStdString();
        m_strPackage = QDir(kPackageDir).filePath(debs.constFirst());
    }

    // Returns an empty string when the tool does not start; the callers then fail because the text
    // they look for is absent. The exit code is checked with EXPECT, since ASSERT can only be used
    // in functions that return void.
    QString DpkgDeb(const QString& strAction)
    {
        CChildProcess tool;
        if (!tool.Start(m_strDpkgDeb, {strAction, m_strPackage}))
            return {};
        EXPECT_EQ(tool.WaitForExit(), 0) << tool.Errors().toStdString();
        return tool.Output();
    }

    QString m_strDpkgDeb;
    QString m_strPackage;
};

TEST_F(DebianPackage, ControlNamesThePackageAndItsComputedDependencies)
{
    // The slash and the underscores enclose the name and version, so a package of version 1.2.1 is
    // not accepted for 1.2.
    EXPECT_TRUE(m_strPackage.contains(QStringLiteral("/velinto-server_" VELINTO_VERSION "_")))
        << m_strPackage.toStdString();
    const QString strInfo = DpkgDeb(QStringLiteral("--info"));
    // The tool indents the control fields by one space, hence the blank after each line break in
    // these searches.
    EXPECT_TRUE(strInfo.contains(QStringLiteral("\n Package: velinto-server\n")));
    EXPECT_TRUE(strInfo.contains(QStringLiteral("\n Version: " VELINTO_VERSION "\n")));
    EXPECT_TRUE(strInfo.contains(QStringLiteral("\n Maintainer: ")));
    // From the binaries' own library needs, with versions.
    const qsizetype nDepends = strInfo.indexOf(QStringLiteral("\n Depends: "));
    // Stops here if the field is missing, as the -1 would make the cut below return the first line
    // of the whole text instead.
    ASSERT_GE(nDepends, 0) << strInfo.toStdString();
    // Skips the leading line break and keeps the text up to the next one, which leaves just the
    // Depends line, so a name in another field cannot satisfy the checks.
    const QString strDepends = strInfo.mid(nDepends + 1).section(u'\n', 0, 0);
    // Entries ending in "(>= " demand a minimum version; libsystemd0 and qt6-qpa-plugins are
    // matched by name alone.
    for (const char* pszLibrary : {"libqt6core6 (>= ", "libqt6network6 (>= ", "libqt6widgets6 (>= ",
                                   "libsystemd0", "libc6 (>= ", "qt6-qpa-plugins"})
        EXPECT_TRUE(strDepends.contains(QString::fromUtf8(pszLibrary)))
            << pszLibrary << " in " << strDepends.toStdString();
}

TEST_F(DebianPackage, HoldsTheInstallTreeUnderUsr)
{
    const QString strList = DpkgDeb(QStringLiteral("--contents"));
    QStringList files;
    for (const QString& strLine : strList.split(u'\n', Qt::SkipEmptyParts)) {
        const QString strPath = strLine.section(u' ', -1);
        // The path is the last column of a line. Folders end in a slash, as in "./usr/bin/", and
        // are left out.
        if (!strPath.endsWith(u'/'))
            files << strPath;
    }
    for (const char* pszPath :
         {"./usr/bin/velinto-server", "./usr/bin/velinto-chat",
          "./usr/share/velinto-server/VelintoFr.rcc",
          "./usr/share/applications/velinto-server.desktop",
          "./usr/share/man/man1/velinto-server.1.gz", "./usr/share/man/man1/velinto-chat.1.gz",
          "./usr/share/doc/velinto-server/LICENSE", "./usr/share/doc/velinto-server/CHANGELOG.md",
          "./usr/share/metainfo/com.quorvane.VelintoServer.metainfo.xml",
          "./usr/lib/systemd/system/velinto-server.service",
          "./usr/lib/systemd/system/velinto-server@.service",
          "./usr/lib/systemd/user/velinto-server.service",
          "./usr/lib/systemd/user/velinto-server@.service"})
        EXPECT_TRUE(files.contains(QString::fromUtf8(pszPath))) << pszPath;
    // Nothing outside /usr, nothing of the build or staging folders.
    for (const QString& strPath : files)
        EXPECT_TRUE(strPath.startsWith(QStringLiteral("./usr/"))) << strPath.toStdString();
    // The programs are executable by everyone.
    for (const QString& strLine : strList.split(u'\n', Qt::SkipEmptyParts)) {
        // If no line matched, nothing would be checked here, but the list of required paths above
        // already fails in that case.
        if (strLine.endsWith(QStringLiteral("./usr/bin/velinto-server"))) {
            EXPECT_TRUE(strLine.startsWith(QStringLiteral("-rwxr-xr-x"))) << strLine.toStdString();
        }
    }
}

// The units name the installed program, not the folder the package was staged in.
TEST_F(DebianPackage, UnitsStartUsrBin)
{
    CChildProcess tool;
    // A shell is needed for the pipe. The words after the script become $0 and $1, so the tool and
    // package paths are passed as arguments and need no escaping.
    ASSERT_TRUE(tool.Start(QStringLiteral("sh"),
                           {QStringLiteral("-c"),
                            QStringLiteral("\"$0\" --fsys-tarfile \"$1\" | tar -xOf - "
                                           "./usr/lib/systemd/system/velinto-server.service"),
                            m_strDpkgDeb, m_strPackage}));
    // This is the exit code of tar, the last command of the pipe, which fails when the unit is not
    // in the archive.
    EXPECT_EQ(tool.WaitForExit(), 0) << tool.Errors().toStdString();
    EXPECT_TRUE(
        tool.Output().contains(QStringLiteral("\nExecStart=/usr/bin/velinto-server --headless\n")))
        << tool.Output().toStdString();
}

} // namespace
