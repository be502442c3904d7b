// The headless log line: time stamp or journal priority, blanked control characters, the
// peer field, and the bound on a line's length.
#include "headless/CLogFormat.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <vector>

namespace {

using EPriority = CLogFormat::EPriority;

// 2026-01-15 12:00:00 UTC.
constexpr std::time_t kNoonUtc = 1768478400;

struct SLineCase
{
    const char* m_pszCase;
    bool m_bJournal;
    EPriority m_ePriority;
    const char* m_pszLog;
    QByteArray m_strName;
    QByteArray m_strText;
    QString m_strPeer;
    QByteArray m_strExpected;
};

void PrintTo(const SLineCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszCase;
}

class CLogLineTest : public ::testing::TestWithParam<SLineCase>
{
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
};

TEST_P(CLogLineTest, FormatsTheLine)
{
    const SLineCase& row = GetParam();
    const CLogFormat format(row.m_bJournal);
    EXPECT_EQ(format.Line(kNoonUtc, row.m_ePriority, row.m_pszLog, row.m_strName, row.m_strText,
                          row.m_strPeer),
              row.m_strExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CLogLineTest,
    ::testing::Values(
        SLineCase{"Plain",
                  false,
                  EPriority::Info,
                  "server",
                  "Server",
                  "Server started",
                  {},
                  "2026-01-15T12:00:00+00:00 [server] Server: Server started\n"},
        SLineCase{"PeerIPv4", false, EPriority::Info, "server", "Alice", "Connected",
                  QStringLiteral("127.0.0.1:50312"),
                  "2026-01-15T12:00:00+00:00 [server] Alice: Connected\t[peer 127.0.0.1:50312]\n"},
        SLineCase{"PeerIPv6", false, EPriority::Info, "server", "Alice", "Connected",
                  QStringLiteral("[::1]:50312"),
                  "2026-01-15T12:00:00+00:00 [server] Alice: Connected\t[peer [::1]:50312]\n"},
        // Line breaks, escapes, tabs and DEL cannot forge lines or steer a terminal.
        SLineCase{"ControlC0AndDel",
                  false,
                  EPriority::Info,
                  "clients",
                  "Bob",
                  QByteArrayLiteral("a\nb\rc\td\x1b[2Je\x7f"
                                    "f\0g"),
                  {},
                  "2026-01-15T12:00:00+00:00 [clients] Bob: a b c d [2Je f g\n"},
        // The undefined Windows-1252 bytes arrive as C1 controls (U+0081 ...); U+0085 is a
        // line break to some readers.
        SLineCase{"ControlC1",
                  false,
                  EPriority::Info,
                  "clients",
                  "Bo\x81"
                  "b",
                  "x\x8dy\x8fz\x90w\x9dv",
                  {},
                  "2026-01-15T12:00:00+00:00 [clients] Bo b: x y z w v\n"},
        // Printable Windows-1252 beyond ASCII stays.
        SLineCase{"Windows1252Text",
                  false,
                  EPriority::Info,
                  "clients",
                  "Zo\xe9",
                  "caf\xe9 \x80 \x85",
                  {},
                  "2026-01-15T12:00:00+00:00 [clients] Zo\xc3\xa9: caf\xc3\xa9 \xe2\x82\xac "
                  "\xe2\x80\xa6\n"},
        SLineCase{"JournalInfo",
                  true,
                  EPriority::Info,
                  "server",
                  "Server",
                  "Server started",
                  {},
                  "<6>[server] Server: Server started\n"},
        SLineCase{"JournalWarning", true, EPriority::Warning, "server", "Server",
                  "Alice: Invalid message, connection closed.", QStringLiteral("10.0.0.7:4242"),
                  "<4>[server] Server: Alice: Invalid message, connection closed.\t[peer "
                  "10.0.0.7:4242]\n"},
        SLineCase{"JournalError",
                  true,
                  EPriority::Error,
                  "server",
                  "Server",
                  "cannot listen",
                  {},
                  "<3>[server] Server: cannot listen\n"}),
    [](const auto& info) { return std::string(info.param.m_pszCase); });

struct SLengthCase
{
    const char* m_pszCase;
    qsizetype m_nTextBytes; // of Windows-1252 text
    char m_cFill;
    bool m_bPeer;
};

void PrintTo(const SLengthCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszCase;
}

class CLogLengthTest : public ::testing::TestWithParam<SLengthCase>
{
};

// A line longer than 4 KiB is cut to 4 KiB at a character boundary, says how long it was,
// and keeps its peer field; a line of 4 KiB or less is whole.
TEST_P(CLogLengthTest, BoundsTheLine)
{
    const SLengthCase& row = GetParam();
    const CLogFormat format(true);
    const QString strPeer = row.m_bPeer ? QStringLiteral("[::1]:1500") : QString();
    const QByteArray strText(row.m_nTextBytes, row.m_cFill);
    const QByteArray line =
        format.Line(kNoonUtc, EPriority::Info, "clients", "Bob", strText, strPeer);
    const QByteArray whole = "<6>[clients] Bob: " + QString::fromLatin1(strText).toUtf8() +
                             (row.m_bPeer ? "\t[peer [::1]:1500]" : "") + '\n';
    const qsizetype nWhole = whole.size() - 1; // without the line end
    if (nWhole <= CLogFormat::kMaxLineBytes) {
        EXPECT_EQ(line, whole);
        return;
    }
    EXPECT_LE(line.size() - 1, CLogFormat::kMaxLineBytes);
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    EXPECT_EQ(line.count('\t'), row.m_bPeer ? 1 : 0);
    EXPECT_TRUE(line.startsWith("<6>[clients] Bob: "));
    const QByteArray strNote = "... [line cut: " + QByteArray::number(nWhole) + " bytes]";
    EXPECT_TRUE(line.contains(strNote)) << line.right(80).toStdString();
    if (row.m_bPeer) {
        EXPECT_TRUE(line.endsWith(strNote + "\t[peer [::1]:1500]\n"))
            << line.right(80).toStdString();
    }
    // Still valid UTF-8: no character was split.
    EXPECT_EQ(QString::fromUtf8(line).toUtf8(), line);
    EXPECT_FALSE(QString::fromUtf8(line).contains(QChar::ReplacementCharacter));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CLogLengthTest,
    ::testing::Values(SLengthCase{"Short", 100, 'a', false},
                      SLengthCase{"ExactlyFourKiB", CLogFormat::kMaxLineBytes - 18, 'a', false},
                      SLengthCase{"OneByteOver", CLogFormat::kMaxLineBytes - 17, 'a', false},
                      SLengthCase{"Huge", 1024 * 1024, 'a', false},
                      // Two UTF-8 bytes per character: the cut must not split one.
                      SLengthCase{"TwoByteCharacters", 5000, '\xe9', false},
                      SLengthCase{"TwoByteCharactersOdd", 5001, '\xe9', true},
                      SLengthCase{"HugeWithPeer", 100000, 'b', true}),
    [](const auto& info) { return std::string(info.param.m_pszCase); });

// A turn's lines go one after another into one buffer, as the runner writes them: each comes
// out as it would alone, over-long ones cut the same way, and the time follows the seconds.
TEST(CLogFormatTest, LinesAppendedToOneBufferAreEachWhole)
{
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    struct SLine
    {
        std::time_t m_tTime;
        QByteArray m_strText;
        QString m_strPeer;
    };
    const std::vector<SLine> vecLines = {
        {kNoonUtc, "first", {}},
        {kNoonUtc + 1, QByteArray(6000, '\xe9'), QStringLiteral("127.0.0.1:4000")},
        {kNoonUtc + 1, "third", QStringLiteral("[::1]:1500")},
        {kNoonUtc + 61, "later", {}},
    };
    const CLogFormat format(false);
    QByteArray buffer;
    QByteArray expected;
    for (const SLine& line : vecLines) {
        format.AppendLine(buffer, line.m_tTime, EPriority::Info, "clients", "Bob", line.m_strText,
                          line.m_strPeer);
        expected += CLogFormat(false).Line(line.m_tTime, EPriority::Info, "clients", "Bob",
                                           line.m_strText, line.m_strPeer);
    }
    EXPECT_EQ(buffer, expected);
    const QList<QByteArray> lstLines = buffer.split('\n');
    ASSERT_EQ(lstLines.size(), 5); // four lines and what follows the last line end
    EXPECT_TRUE(lstLines[0].startsWith("2026-01-15T12:00:00+00:00 [clients] Bob: first"));
    EXPECT_LE(lstLines[1].size(), CLogFormat::kMaxLineBytes);
    EXPECT_TRUE(lstLines[1].startsWith("2026-01-15T12:00:01+00:00 [clients] Bob: "));
    EXPECT_TRUE(lstLines[1].endsWith("\t[peer 127.0.0.1:4000]"));
    EXPECT_TRUE(lstLines[2].startsWith("2026-01-15T12:00:01+00:00 [clients] Bob: third"));
    EXPECT_TRUE(lstLines[3].startsWith("2026-01-15T12:01:01+00:00 [clients] Bob: later"));
}

struct SZoneCase
{
    const char* m_pszZone;
    std::time_t m_tTime;
    const char* m_pszExpected;
};

class CIsoTimeTest : public ::testing::TestWithParam<SZoneCase>
{
};

// The offset is the local one at that moment, summer time included, in +hh:mm form.
TEST_P(CIsoTimeTest, CarriesTheUtcOffset)
{
    ::setenv("TZ", GetParam().m_pszZone, 1);
    ::tzset();
    EXPECT_EQ(CLogFormat::IsoTime(GetParam().m_tTime).toStdString(), GetParam().m_pszExpected);
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
}

INSTANTIATE_TEST_SUITE_P(
    Zones, CIsoTimeTest,
    ::testing::Values(SZoneCase{"UTC0", kNoonUtc, "2026-01-15T12:00:00+00:00"},
                      // POSIX zone strings: no time zone database needed.
                      SZoneCase{"CET-1CEST,M3.5.0,M10.5.0/3", kNoonUtc,
                                "2026-01-15T13:00:00+01:00"},
                      SZoneCase{"CET-1CEST,M3.5.0,M10.5.0/3", kNoonUtc + 181 * 86400,
                                "2026-07-15T14:00:00+02:00"},
                      SZoneCase{"IST-5:30", kNoonUtc, "2026-01-15T17:30:00+05:30"},
                      SZoneCase{"EST5", kNoonUtc, "2026-01-15T07:00:00-05:00"}));

// Only a stream whose device and inode JOURNAL_STREAM names counts as the journal: an
// inherited variable with output sent elsewhere keeps the time stamps.
TEST(CLogFormatTest, JournalStreamMustNameTheStream)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    FILE* pStream = ::fdopen(::dup(file.handle()), "w");
    ASSERT_NE(pStream, nullptr);
    struct stat st
    {
    };
    ASSERT_EQ(::fstat(::fileno(pStream), &st), 0);
    const std::string strThis = std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino);
    const std::string strOther = std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino + 1);
    for (const auto& [strValue, bJournal] : {std::pair<std::string, bool>{strThis, true},
                                             {strOther, false},
                                             {"", false},
                                             {"garbage", false},
                                             {":", false}}) {
        ::setenv("JOURNAL_STREAM", strValue.c_str(), 1);
        EXPECT_EQ(CLogFormat::IsJournalStream(pStream), bJournal) << strValue;
    }
    ::unsetenv("JOURNAL_STREAM");
    EXPECT_FALSE(CLogFormat::IsJournalStream(pStream));
    std::fclose(pStream);
}

} // namespace
