// String tables and resource modules.

#include "platform/CResourceModule.h"
#include "platform/ResourceFile.h"
#include "platform/ResourceIds.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Follows resource data from raw bytes to the text a caller gets. String table parsing is tested
// alone, then the built-in module, then loading a module from a file, making it current and
// releasing it. ResourceFile's check is tested on damaged copies of a real file. The current
// module is shared by the whole process, so the test that replaces it also releases its module and
// checks that English is back.
TEST(StringTable, ParsesLinesEscapesAndSkipsMalformedOnes)
{
    const QByteArray data = "100\tplain\r\n"
                            "101\tline\\nbreak\\ttab\\\\back\n"
                            "102\tliteral \\\\n stays\n"
                            "no tab on this line\n"
                            "abc\tid is not a number\n"
                            "\tid is missing\n"
                            "\n"
                            "103\tTAB\tinside and \\q unknown escape\r\n"
                            "104\ttrailing backslash \\\n"
                            "105\tUTF-8 \xC3\xA9\xE2\x82\xAC\n"
                            "106\t\n"
                            "107\tlast line without end";
    // Id 106 has no text but is still an entry, unlike the four lines without a usable id.
    const QHash<int, QString> expected = {
        {100, QStringLiteral("plain")},
        {101, QStringLiteral("line\nbreak\ttab\\back")},
        {102, QStringLiteral("literal \\n stays")},
        {103, QStringLiteral("TAB\tinside and q unknown escape")},
        {104, QStringLiteral("trailing backslash \\")},
        {105, QStringLiteral(u"UTF-8 é€")},
        {106, QString()},
        {107, QStringLiteral("last line without end")},
    };
    const QHash<int, QString> map = CResourceModule::ParseStringTable(data);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key());
        ASSERT_TRUE(map.contains(it.key()));
        EXPECT_EQ(map.value(it.key()), it.value());
    }
    EXPECT_EQ(map.size(), expected.size()); // nothing from the malformed lines
}

TEST(ResourceModule, EnglishIsCompiledIn)
{
    const CResourceModule& english = CResourceModule::Default();
    ASSERT_FALSE(english.IsEmpty());
    struct SRow
    {
        int m_nId;
        const char* m_pszText;
    };
    const SRow rows[] = {
        {IDS_GREETING, "Connected to server. Please Sign in now ..."},
        {IDS_SERVER_NAME, "Server"},
        {IDS_CLOSED_BY_CLIENT, "Connection closed by client."},
        {IDS_INVALID_MESSAGE, "Invalid message, connection closed."},
        {IDS_TIME_FORMAT, "%m/%d/%Y %H:%M:%S"},
        {IDS_INVALID_PORT, "Invalid port number.\nValid range is between %d and %d."},
        {1, ""}, // no such string
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_nId);
        EXPECT_EQ(english.String(row.m_nId), QString::fromUtf8(row.m_pszText));
        // These texts are plain ASCII, so the wire form has the same bytes as the expected
        // literal; the module test below covers characters where the two differ.
        EXPECT_EQ(english.WireString(row.m_nId), QByteArray(row.m_pszText));
    }
    // Compares addresses, not contents. It holds only while no other module is current, so a test
    // that calls SetCurrent has to undo it.
    EXPECT_EQ(&CResourceModule::Current(), &english);
    EXPECT_EQ(LoadString(IDS_GREETING), english.String(IDS_GREETING));
}

TEST(ResourceModule, LoadRefusesFilesWithoutAStringTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString garbage = dir.filePath(QStringLiteral("garbage.rcc"));
    {
        // The inner block closes the file before Load reads it, so the written bytes are no longer
        // held in a buffer.
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a resource file");
    }
    struct SRow
    {
        const char* m_pszName;
        QString m_strFile;
        QString m_strRoot;
    };
    // The last row uses a file that loads well under :/module/test but is asked for under another
    // root, so it is refused for the root alone. The third is refused for lacking a string table.
    const SRow rows[] = {
        {"missing file", dir.filePath(QStringLiteral("VelintoFr.rcc")),
         QStringLiteral(":/module/fr")},
        {"not a resource file", garbage, QStringLiteral(":/module/fr")},
        {"no strings.tsv", QStringLiteral(TEST_NOSTRINGS_FILE), QStringLiteral(":/module/none")},
        {"wrong root", QStringLiteral(TEST_MODULE_FILE), QStringLiteral(":/module/fr")},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszName);
        EXPECT_EQ(CResourceModule::Load(row.m_strFile, row.m_strRoot), nullptr);
    }
    // A refused module leaves nothing registered.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/module/test/strings.tsv")));
}

TEST(ResourceModule, LoadedModuleBecomesCurrentWithoutFallback)
{
    // The caller owns the loaded module. SetCurrent below receives just a raw pointer, so
    // ownership stays with pModule.
    std::unique_ptr<CResourceModule> pModule =
        CResourceModule::Load(QStringLiteral(TEST_MODULE_FILE), QStringLiteral(":/module/test"));
    ASSERT_NE(pModule, nullptr);
    EXPECT_EQ(pModule->String(IDS_GREETING), QStringLiteral(u"Bonjour é€ ça"));
    // The wire form has one byte per character: E9, 80 and E7 for the three that are not ASCII.
    // The literal is split before the final a, which would otherwise be taken as another hex digit
    // of \xE7.
    EXPECT_EQ(pModule->WireString(IDS_GREETING), QByteArray("Bonjour \xE9\x80 \xE7"
                                                            "a"));
    // Present in English, absent here: empty, not English.
    EXPECT_EQ(pModule->String(IDS_SERVER_NAME), QString());
    EXPECT_EQ(pModule->WireString(IDS_SERVER_NAME), QByteArray());
    EXPECT_FALSE(pModule->Data(QStringLiteral("strings.tsv")).isEmpty());
    EXPECT_TRUE(pModule->Data(QStringLiteral("menus/128.json")).isEmpty());

    // Only a change of the generation number is tested, not its direction or step. Text obtained
    // under an earlier number may belong to another module.
    const int nGeneration = CResourceModule::Generation();
    CResourceModule::SetCurrent(pModule.get());
    EXPECT_NE(CResourceModule::Generation(), nGeneration);
    EXPECT_EQ(&CResourceModule::Current(), pModule.get());
    EXPECT_EQ(LoadString(IDS_GREETING), QStringLiteral(u"Bonjour é€ ça"));
    EXPECT_EQ(LoadWireString(IDS_SERVER_NAME), QByteArray());

    // Releasing the current module returns to English and unregisters its file.
    const int nBeforeRelease = CResourceModule::Generation();
    // Destroying the module is the whole release; no call to SetCurrent comes first. References
    // from Current() to this module must not be used after it.
    pModule.reset();
    EXPECT_NE(CResourceModule::Generation(), nBeforeRelease);
    EXPECT_EQ(&CResourceModule::Current(), &CResourceModule::Default());
    EXPECT_EQ(LoadWireString(IDS_SERVER_NAME), QByteArray("Server"));
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/module/test/strings.tsv")));
}

} // namespace

TEST(ResourceFile, OnlyAWholeWellFormedFileIsTaken)
{
    QFile file(QStringLiteral(TEST_MODULE_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // The untouched file must pass, or the refusals below would say nothing about the damage done.
    ASSERT_TRUE(ResourceFile::IsWellFormed(whole));
    // Cut anywhere, the file loses part of its tree, which comes last.
    for (qsizetype n = 0; n < whole.size(); ++n)
        ASSERT_FALSE(ResourceFile::IsWellFormed(whole.left(n))) << "cut to " << n << " bytes";

    // Overwrites four bytes of a fresh copy in big-endian order, the byte order of this format.
    // The offset must leave four bytes before the end, as nothing here checks it.
    const auto With = [&whole](qsizetype nAt, quint32 nValue) {
        QByteArray data = whole;
        qToBigEndian<quint32>(nValue, data.data() + nAt);
        return data;
    };
    // The offsets of the tree and the names are read from the header, so the last three rows hit
    // the right place even if the module file is rebuilt with other contents.
    const qint64 nTree = qFromBigEndian<quint32>(whole.constData() + 8);
    const qint64 nNames = qFromBigEndian<quint32>(whole.constData() + 16);
    struct SRow
    {
        const char* m_pszName;
        QByteArray m_data;
    };
    // The tree offset equal to the file size tests the exact boundary, one past the last byte. At
    // nTree + 6 is the root's child count and at nTree + 10 its first child; index 0 would make
    // the root its own child, and a walk would go round for ever. A name starts with a 16-bit
    // length, so 0xFFFF0000 claims 65535 characters.
    const SRow rows[] = {
        {"version 0", With(4, 0)},
        {"version 4", With(4, 4)},
        {"tree past the end", With(8, quint32(whole.size()))},
        {"data offset past the end", With(12, 0x7FFFFFF0)},
        {"names offset past the end", With(16, 0x7FFFFFF0)},
        {"root with a huge child count", With(nTree + 6, 0x10000000)},
        {"root whose children come before it", With(nTree + 10, 0)},
        {"name longer than the file", With(nNames, 0xFFFF0000)},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszName);
        EXPECT_FALSE(ResourceFile::IsWellFormed(row.m_data));
    }
}

TEST(ResourceModule, KeepsItsCopyWhenTheFileChanges)
{
    QTemporaryDir dir;
    const QString strCopy = dir.filePath(QStringLiteral("module.rcc"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_MODULE_FILE), strCopy));
    // Declared after the folder, so the module is destroyed first and the folder is removed last.
    const std::unique_ptr<CResourceModule> pModule =
        CResourceModule::Load(strCopy, QStringLiteral(":/module/test"));
    ASSERT_NE(pModule, nullptr);
    {
        QFile file(strCopy);
        // ReadWrite opens the existing file without truncating it; the resize then empties that
        // same file in place. A module that read from the file on demand would lose its data at
        // this point.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(0)); // the same file, emptied
    }
    EXPECT_FALSE(pModule->Data(QStringLiteral("strings.tsv")).isEmpty());
    // Checks the parsed texts as well as the raw data above, since both must outlive the file's
    // contents.
    EXPECT_EQ(pModule->String(IDS_GREETING), QStringLiteral(u"Bonjour é€ ça"));
}
