// Local-time formatting with strftime patterns.

#include "platform/CResourceModule.h"
#include "platform/TimeFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// 2023-11-14 22:13:20 UTC.
constexpr std::time_t kTime = 1700000000;

class TimeFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { SetZone("UTC"); }
    static void SetZone(const char* pszZone)
    {
        setenv("TZ", pszZone, 1);
        tzset();
    }
};

TEST_F(TimeFormatTest, FormatsLocalTime)
{
    struct SRow
    {
        const char* m_pszZone;
        std::time_t m_tTime;
        QString m_strPattern;
        QString m_strExpected;
    };
    const SRow rows[] = {
        {"UTC", kTime, QStringLiteral("%m/%d/%Y %H:%M:%S"), QStringLiteral("11/14/2023 22:13:20")},
        {"UTC", kTime, QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("2023-11-14 22:13:20")},
        // 2024-03-05 07:08:09 UTC: leading zeros.
        {"UTC", 1709622489, QStringLiteral("%m/%d/%Y %H:%M:%S"),
         QStringLiteral("03/05/2024 07:08:09")},
        // Local, not UTC: one hour east, across midnight.
        {"CET-1", 1709594999, QStringLiteral("%Y-%m-%d %H:%M:%S"),
         QStringLiteral("2024-03-05 00:29:59")},
        {"UTC", kTime, QStringLiteral(u"%H h %M à %S"), QStringLiteral(u"22 h 13 à 20")},
        {"UTC", kTime, QString(), QString()},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.m_strPattern.toStdString() + " in " + row.m_pszZone);
        SetZone(row.m_pszZone);
        EXPECT_EQ(TimeFormat::Format(row.m_tTime, row.m_strPattern), row.m_strExpected);
    }
}

TEST_F(TimeFormatTest, LogTimeFollowsTheCurrentLanguage)
{
    EXPECT_EQ(TimeFormat::LogTime(kTime), QByteArray("11/14/2023 22:13:20"));
    EXPECT_EQ(TimeFormat::LogTime(kTime + 1), QByteArray("11/14/2023 22:13:21"));
    {
        const std::unique_ptr<CResourceModule> pModule = CResourceModule::Load(
            QStringLiteral(TEST_MODULE_FILE), QStringLiteral(":/module/test"));
        ASSERT_NE(pModule, nullptr);
        CResourceModule::SetCurrent(pModule.get());
        // Same second as the last call: the pattern change must still show.
        EXPECT_EQ(TimeFormat::LogTime(kTime + 1), QByteArray("2023-11-14 22:13:21"));
    }
    EXPECT_EQ(TimeFormat::LogTime(kTime + 1), QByteArray("11/14/2023 22:13:21"));
}

} // namespace

// The service's thread and the window's thread format times at once, each for its own
// seconds: every call must give the text of the time it was asked for.
TEST_F(TimeFormatTest, LogTimeFromTwoThreadsAtOnce)
{
    std::vector<QByteArray> vecExpected;
    for (int i = 0; i < 4; ++i)
        vecExpected.push_back(TimeFormat::LogTime(kTime + i));
    std::atomic<int> nWrong{0};
    auto run = [&](int nFirst) {
        for (int i = 0; i < 20000; ++i) {
            const int n = nFirst + (i & 1);
            if (TimeFormat::LogTime(kTime + n) != vecExpected[static_cast<std::size_t>(n)])
                ++nWrong;
        }
    };
    std::thread a(run, 0);
    std::thread b(run, 2);
    a.join();
    b.join();
    EXPECT_EQ(nWrong.load(), 0);
}
