// The text of a desktop entry: the program path quoted in Exec as the desktop-entry format
// requires, and string values escaped.

#include "tests/shell-language/LanguageFixture.h"

#include "shell/CShortcutWriter.h"

#include <gtest/gtest.h>

namespace {

// One row holds a raw path and both expected encodings: after quoting alone, and after the string
// escaping of the whole entry is applied on top of that quoting.
struct SPathCase
{
    QString m_strPath;
    QString m_strQuoted; // QuoteExecArgument
    QString m_strExec;   // the Exec line of the entry
};

} // namespace

// Checks the two encoding layers apart and then together, and finally decodes the written line
// back to the path, so an error that both expected texts shared would still show up.
TEST(ShortcutText, ProgramPathIsQuotedForExec)
{
    // Quoting puts a backslash before a double quote, dollar sign, backtick or backslash and
    // doubles a percent sign; the entry's escaping then doubles each backslash and writes a tab as
    // two characters. The single backslash in /opt/back\slash/v thus becomes two in m_strQuoted
    // and four in m_strExec, while the dollar sign ends up behind two. The tab row differs in the
    // second layer alone, because quoting leaves a raw tab as it is.
    const SPathCase arrCases[] = {
        {QStringLiteral("/usr/bin/velinto-server"), QStringLiteral("\"/usr/bin/velinto-server\""),
         QStringLiteral("Exec=\"/usr/bin/velinto-server\"")},
        {QStringLiteral("/opt/My Apps/velinto server"),
         QStringLiteral("\"/opt/My Apps/velinto server\""),
         QStringLiteral("Exec=\"/opt/My Apps/velinto server\"")},
        {QStringLiteral("/opt/say \"hi\"/v"), QStringLiteral("\"/opt/say \\\"hi\\\"/v\""),
         QStringLiteral("Exec=\"/opt/say \\\\\"hi\\\\\"/v\"")},
        {QStringLiteral("/opt/$HOME/v"), QStringLiteral("\"/opt/\\$HOME/v\""),
         QStringLiteral("Exec=\"/opt/\\\\$HOME/v\"")},
        {QStringLiteral("/opt/back\\slash/v"), QStringLiteral("\"/opt/back\\\\slash/v\""),
         QStringLiteral("Exec=\"/opt/back\\\\\\\\slash/v\"")},
        {QStringLiteral("/opt/100%/v %f"), QStringLiteral("\"/opt/100%%/v %%f\""),
         QStringLiteral("Exec=\"/opt/100%%/v %%f\"")},
        {QStringLiteral("/opt/`id`/v"), QStringLiteral("\"/opt/\\`id\\`/v\""),
         QStringLiteral("Exec=\"/opt/\\\\`id\\\\`/v\"")},
        {QStringLiteral("/opt/it's/été/v"), QStringLiteral("\"/opt/it's/été/v\""),
         QStringLiteral("Exec=\"/opt/it's/été/v\"")},
        {QStringLiteral("/opt/tab\there/v"), QStringLiteral("\"/opt/tab\there/v\""),
         QStringLiteral("Exec=\"/opt/tab\\there/v\"")},
    };
    for (const SPathCase& c : arrCases) {
        SCOPED_TRACE(c.m_strPath.toStdString());
        EXPECT_EQ(CShortcutWriter::QuoteExecArgument(c.m_strPath), c.m_strQuoted);
        // The empty last member means no icon, so the entry for these rows has no Icon line.
        const CShortcutWriter::SLinkInfo info{c.m_strPath, QStringLiteral("d"), QString()};
        const QStringList lstLines =
            QString::fromUtf8(CShortcutWriter::EntryText(QStringLiteral("t"), info)).split(u'\n');
        // Stays empty when the entry has no Exec line, which makes both checks below fail instead
        // of passing by accident.
        QString strExec;
        for (const QString& strLine : lstLines) {
            if (strLine.startsWith(QStringLiteral("Exec=")))
                strExec = strLine;
        }
        EXPECT_EQ(strExec, c.m_strExec);
        // Read back as a desktop reads it, the entry starts exactly that program.
        EXPECT_EQ(DecodeExec(strExec.mid(5)), QStringList{c.m_strPath});
    }
}

TEST(ShortcutText, EntryHoldsTitleDescriptionAndIcon)
{
    const CShortcutWriter::SLinkInfo info{QStringLiteral("/usr/bin/velinto-server"),
                                          QStringLiteral("Connect to internet and velinto!"),
                                          QStringLiteral("/home/u/.local/share/icons/v.svg")};
    // Comparing the whole list fixes the order of the lines as well as their text. The empty last
    // element comes from the line break that ends the entry, because split keeps empty parts.
    EXPECT_EQ(
        QString::fromUtf8(CShortcutWriter::EntryText(QStringLiteral("Velinto (Server)"), info))
            .split(u'\n'),
        (QStringList{
            QStringLiteral("[Desktop Entry]"),
            QStringLiteral("Type=Application"),
            QStringLiteral("Version=1.0"),
            QStringLiteral("Name=Velinto (Server)"),
            QStringLiteral("Comment=Connect to internet and velinto!"),
            QStringLiteral("Exec=\"/usr/bin/velinto-server\""),
            QStringLiteral("Icon=/home/u/.local/share/icons/v.svg"),
            QStringLiteral("Terminal=false"),
            QStringLiteral("Categories=Network;Chat;"),
            QString(),
        }));
    // Without an icon file there is no Icon line.
    const CShortcutWriter::SLinkInfo noIcon{info.m_strTarget, info.m_strDescription, QString()};
    // The leading line break ties the match to the start of a line, so the same letters inside a
    // value would not count.
    EXPECT_FALSE(CShortcutWriter::EntryText(QStringLiteral("t"), noIcon).contains("\nIcon="));
}

TEST(ShortcutText, StringValuesAreEscaped)
{
    // Backslash, line feed, tab and carriage return each turn into a two-character sequence;
    // blanks and parentheses pass unchanged.
    const std::pair<QString, QString> arrCases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a\\b"), QStringLiteral("a\\\\b")},
        {QStringLiteral("two\nlines"), QStringLiteral("two\\nlines")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\\there")},
        {QStringLiteral("cr\rhere"), QStringLiteral("cr\\rhere")},
        {QStringLiteral("Velinto (Serveur)"), QStringLiteral("Velinto (Serveur)")},
    };
    for (const auto& [strValue, strEscaped] : arrCases) {
        SCOPED_TRACE(strValue.toStdString());
        EXPECT_EQ(CShortcutWriter::EscapeValue(strValue), strEscaped);
        // A title with a line break stays on the Name line.
        const CShortcutWriter::SLinkInfo info{QStringLiteral("/p"), strValue, QString()};
        // The value serves as both title and description, so one entry tests the Name and the
        // Comment line.
        const QString strText = QString::fromUtf8(CShortcutWriter::EntryText(strValue, info));
        // The line breaks on both sides pin the complete line. Without escaping, "two\nlines"
        // would end the Name line after "two" and this search would find nothing.
        EXPECT_TRUE(strText.contains(QStringLiteral("\nName=") + strEscaped + u'\n'));
        EXPECT_TRUE(strText.contains(QStringLiteral("\nComment=") + strEscaped + u'\n'));
    }
}
