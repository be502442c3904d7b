// The per-user settings store over an INI file.

#include "platform/CSettingsStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstdlib>

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own temporary directory,
// removed with the fixture, and no test reads a file that another one left behind.
class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString File() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    // A failed assertion returns from this helper alone, not from the calling test. The QFile
    // closes at the end of the scope, so the text is written out before a store opens the file.
    static void WriteRaw(const QString& strFile, const QByteArray& text)
    {
        QFile file(strFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QByteArray ReadRaw() const
    {
        QFile file(File());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(SettingsStoreTest, AbsentValuesReadAsTheirDefaults)
{
    // Nothing has written settings.ini yet, so every read below has to fall back to a default: the
    // key's own for GetInt, the caller's 123 for GetProfileInt, an empty array for binary data.
    const CSettingsStore store(File());
    struct SRow
    {
        const SSettingInt& m_key;
        int m_nDefault;
    };
    const SRow rows[] = {
        {Setting::PortNumber, 1500},
        {Setting::MaxClients, 1},
        {Setting::UnlimitedClients, 0},
        {Setting::Language, 1},
        {Setting::MaxMessageSize, 1048576},
        {Setting::MaxPendingOutput, 16 * 1024 * 1024},
        {Setting::MaxSignInsPerSecond, 3},
        {Setting::MaxNameLength, 255},
        {Setting::SignInTimeout, 60},
        {Setting::IncompleteMessageTimeout, 60},
        {Setting::MaxHistoryBytes, 1024 * 1024},
        {Setting::MaxLogRows, 200000},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_key.m_pszName);
        EXPECT_EQ(store.GetInt(row.m_key), row.m_nDefault);
    }
    EXPECT_EQ(store.GetProfileInt(QStringLiteral("ServerComView"), QStringLiteral("Col0"), 123),
              123);
    EXPECT_TRUE(
        store.GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("WindowPos")).isEmpty());
}

TEST_F(SettingsStoreTest, ValuesSurviveANewStore)
{
    const int values[] = {0, 1, -1, 65000, INT_MIN, INT_MAX};
    // The loop cuts i * 37 to eight bits: i = 0 gives 0, i = 4 gives 148, above the ASCII range,
    // and i = 7 gives 259, which wraps to 3.
    QByteArray windowPos(44, '\0');
    for (int i = 0; i < windowPos.size(); ++i)
        windowPos[i] = char(i * 37); // zeros, high bytes, '\n', '=' and the like
    {
        // The writing store ends with this block, before the reading one is built, so the values
        // have to travel through the file.
        CSettingsStore store(File());
        for (int n : values)
            store.WriteProfileInt(QStringLiteral("Widths"), QStringLiteral("V%1").arg(n), n);
        store.WriteInt(Setting::PortNumber, 2000);
        store.WriteInt(Setting::ShowSplash, 1);
        store.WriteProfileBinary(QStringLiteral("Settings"), QStringLiteral("WindowPos"),
                                 windowPos);
        store.Sync();
    }
    const CSettingsStore store(File());
    for (int n : values) {
        SCOPED_TRACE(n);
        // 7 is not among the values, so a lost entry shows up as 7 and cannot pass for a stored
        // one.
        EXPECT_EQ(store.GetProfileInt(QStringLiteral("Widths"), QStringLiteral("V%1").arg(n), 7),
                  n);
    }
    EXPECT_EQ(store.GetInt(Setting::PortNumber), 2000);
    EXPECT_EQ(store.GetInt(Setting::ShowSplash), 1);
    EXPECT_EQ(store.GetProfileBinary(QStringLiteral("Settings"), QStringLiteral("WindowPos")),
              windowPos);

    // Sections and names as a person reads them in the file.
    const QByteArray raw = ReadRaw();
    // A round trip would also succeed with a wrong section or name, as long as reading and writing
    // agree; the raw text pins both. The newlines around PortNumber=2000 make it match a whole
    // line.
    EXPECT_TRUE(raw.contains("[Settings]\n")) << raw.constData();
    EXPECT_TRUE(raw.contains("\nPortNumber=2000\n")) << raw.constData();
    EXPECT_TRUE(raw.contains("[Options]\nShowSplash=1\n")) << raw.constData();
}

TEST_F(SettingsStoreTest, OddStoredValues)
{
    struct SRow
    {
        const char* m_pszStored;
        int m_nExpected;
    };
    // Accepted numbers run from -2147483648 to 4294967295. Those above INT_MAX wrap by 2^32, so
    // 2147483648 becomes INT_MIN, while 4294967296 is out of range and gives the default 1500.
    // Read as octal, 01500 would be 832.
    const SRow rows[] = {
        {"abc", 1500},           {"", 1500},
        {"12abc", 1500},         {"1,2", 1500},
        {"4294967295", -1}, // a DWORD's 32 bits
        {"2147483648", INT_MIN}, {"4294967296", 1500},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"-2147483649", 1500},   {" 7 ", 7},
        {"\" 7 \"", 7},          {"+7", 7},
        {"01500", 1500}, // decimal, not octal
        {"0x10", 1500},
    };
    int nRow = 0;
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_pszStored);
        // A file of its own per row: Qt caches a file it has read by name, size and time.
        const QString strFile = m_dir.filePath(QStringLiteral("odd%1.ini").arg(nRow++));
        WriteRaw(strFile, QByteArray("[Settings]\nPortNumber=") + row.m_pszStored + "\n");
        const CSettingsStore store(strFile);
        EXPECT_EQ(store.GetInt(Setting::PortNumber), row.m_nExpected);
    }
}

// Must be the first store of the process that uses the per-user location, since Qt settles
// that location once.
TEST(SettingsStoreLocation, DefaultFileIsUnderXdgConfigHome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The variable has to be set before the default-constructed store below settles its location;
    // the last argument, 1, replaces a value that is already there.
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()).constData(), 1), 0);
    const QString expected = dir.path() + QStringLiteral("/Quorvane/Velinto (Server).ini");
    {
        CSettingsStore store;
        EXPECT_EQ(store.FileName(), expected);
        store.WriteInt(Setting::PortNumber, 4321);
        store.Sync();
    }
    EXPECT_TRUE(QFile::exists(expected));
    const CSettingsStore again;
    EXPECT_EQ(again.GetInt(Setting::PortNumber), 4321);
}

} // namespace
