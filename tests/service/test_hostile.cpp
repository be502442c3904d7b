// Peers that cost the others by volume or by time rather than by malformed bytes: sign-in
// floods, huge names, endless histories, silent or half-sent connections, look-alike names.
// Each case runs beside two well-behaved users, who must lose nothing and keep talking.
#include "tests/service/ExchangeFixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

using namespace Expect;

namespace {

// Alice and Bob still talk to each other, and nothing else is waiting for them.
void ExpectPairTalks(CTestClient& alice, CTestClient& bob)
{
    const CComData fromAlice = ClientMessage(COM_CHAT, "Alice", 1, "are you there?");
    const CComData fromBob = ClientMessage(COM_CHAT, "Bob", 2, "yes");
    alice.Send(fromAlice);
    EXPECT_EQ(bob.Next(), fromAlice);
    bob.Send(fromBob);
    EXPECT_EQ(alice.Next(), fromBob);
}

QByteArray SignInBytes(const QByteArray& strName, int nIcon = 4)
{
    return ClientMessage(COM_SIGNIN, strName, nIcon).Encode();
}

QByteArray BurstName(int i)
{
    return "M" + QByteArray::number(i);
}

struct SBurstCase
{
    const char* m_pszLabel;
    int m_nPerSecond; // the bound; 0 = none
    int m_nSignIns;
    int m_nGapMs; // 0: every sign-in in one write
    int m_nHonoured;
};

class CSignInBurstTest : public CExchangeTest, public ::testing::WithParamInterface<SBurstCase>
{
};

void PrintTo(const SBurstCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

} // namespace

// Each sign-in holds everybody's messages for a moment, so one connection may sign in only a
// few times a second; beyond that it is closed as a violation.
TEST_P(CSignInBurstTest, SignInsPerConnectionAreBounded)
{
    const SBurstCase& row = GetParam();
    SServiceLimits limits;
    limits.m_nMaxSignInsPerSecond = row.m_nPerSecond;
    StartServer(-1, limits);
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pMallory = Connect();
    const std::size_t nMark = Mark();

    if (row.m_nGapMs == 0) {
        QByteArray burst;
        for (int i = 0; i < row.m_nSignIns; ++i)
            burst += SignInBytes(BurstName(i));
        pMallory->SendRaw(burst);
    }
    std::vector<SLogLine> vecExpected;
    for (int i = 0; i < row.m_nHonoured; ++i) {
        if (row.m_nGapMs > 0) {
            if (i > 0)
                PumpFor(row.m_nGapMs);
            pMallory->SendRaw(SignInBytes(BurstName(i)));
        }
        ExpectSignedIn(*pMallory, BurstName(i), 4);
        vecExpected.push_back(ServerLine(BurstName(i), 4, "Connected to server. (Sign in)"));
    }
    const QByteArray strLast = BurstName(row.m_nHonoured - 1);
    if (row.m_nHonoured < row.m_nSignIns) {
        vecExpected.push_back(
            ServerLine("Server", -1, strLast + ": Invalid message, connection closed."));
        for (CTestClient* pClient : {pAlice.get(), pBob.get()}) {
            EXPECT_EQ(pClient->Next(), Left(strLast));
            EXPECT_EQ(pClient->Next(), UserLeft(strLast));
        }
        EXPECT_TRUE(pMallory->WaitClosed());
        EXPECT_TRUE(WaitForClientCount(2));
        Forget(*pMallory);
    } else {
        EXPECT_EQ(m_pServer->GetClientCount(), 3);
    }
    EXPECT_TRUE(WaitForLines(nMark, vecExpected.size()));
    EXPECT_EQ(LinesSince(nMark), vecExpected);
    ExpectPairTalks(*pAlice, *pBob);
    ExpectQuiet({pAlice.get(), pBob.get()});
}

INSTANTIATE_TEST_SUITE_P(Bursts, CSignInBurstTest,
                         ::testing::Values(SBurstCase{"PastTheBoundInOneWrite", 2, 6, 0, 2},
                                           SBurstCase{"AtTheBoundInOneWrite", 3, 3, 0, 3},
                                           SBurstCase{"OneAllowedThenAnother", 1, 2, 0, 1},
                                           SBurstCase{"SpreadOverMoreThanASecond", 1, 2, 1100, 2},
                                           SBurstCase{"Unbounded", 0, 8, 0, 8}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

// A flood of re-sign-ins in one write delays the others' lines and the greeting of a new
// connection by a few pauses at most, not by one pause per sign-in.
TEST_F(CExchangeTest, SignInFloodDoesNotFreezeTheOthers)
{
    StartServer(); // the default bound
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pMallory = Connect();
    QByteArray flood;
    for (int i = 0; i < 500; ++i)
        flood += SignInBytes(BurstName(i));
    pMallory->SendRaw(flood);
    EXPECT_EQ(pMallory->Next(), Welcome(BurstName(0)));

    QElapsedTimer timer;
    timer.start();
    const CComData line = ClientMessage(COM_CHAT, "Alice", 1, "still moving?");
    pAlice->Send(line);
    auto pCarol = std::make_unique<CTestClient>(m_nPort);
    bool bGreeted = false;
    bool bLine = false;
    // Unbounded, the flood would hold everything for 500 pauses (5 s).
    const bool bDone = PumpUntil(
        [&] {
            while (!bGreeted && pCarol->Queued() > 0)
                bGreeted = pCarol->Next(0) == Greeting();
            while (!bLine && pBob->Queued() > 0)
                bLine = pBob->Next(0) == line;
            return bGreeted && bLine;
        },
        2000);
    EXPECT_TRUE(bDone) << "greeted " << bGreeted << ", line " << bLine << " after "
                       << timer.elapsed() << " ms";
    EXPECT_TRUE(PumpUntil([&] { return pMallory->AtEnd(); }));
}

// New connections are accepted and greeted while message handling pauses.
TEST_F(CExchangeTest, ConnectionsAreGreetedDuringAPause)
{
    SServiceLimits limits;
    limits.m_nMaxSignInsPerSecond = 0;
    StartServer(-1, limits);
    auto pAlice = Join("Alice", 1);
    auto pMallory = Connect();
    QByteArray flood;
    for (int i = 0; i < 100; ++i)
        flood += SignInBytes(BurstName(i));
    pMallory->SendRaw(flood);
    EXPECT_EQ(pMallory->Next(), Welcome(BurstName(0)));
    ASSERT_TRUE(m_pServer->IsPaused());

    CTestClient carol(m_nPort);
    EXPECT_EQ(carol.Next(), Greeting());
    // A hundred pauses take a second; the greeting did not wait for them.
    EXPECT_TRUE(m_pServer->IsPaused());
    EXPECT_TRUE(PumpUntil([&] { return !m_pServer->IsPaused(); }));
}

namespace {

enum class EStall
{
    Silent,        // sends nothing
    HalfMessage,   // the first half of a chat line, then nothing
    Drip,          // one chat line, a byte every 40 ms
    WholeInHalves, // whole chat lines, each in two writes 60 ms apart, for a while
};

struct STimeoutCase
{
    const char* m_pszLabel;
    int m_nSignInMs; // limits (0 = never)
    int m_nIncompleteMs;
    bool m_bSignedIn; // the peer signed in as "Mallory" first
    EStall m_eStall;
    const char* m_pszWhy; // the closing line's text, or null when the peer stays
};

void PrintTo(const STimeoutCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CTimeoutTest : public CExchangeTest, public ::testing::WithParamInterface<STimeoutCase>
{
};

constexpr char kNotSignedIn[] = "Not signed in in time, connection closed.";
constexpr char kIncomplete[] = "Message left incomplete too long, connection closed.";

} // namespace

// What never completes is closed after its time: a connection that does not sign in, a message
// that stays unfinished. What keeps completing is never closed.
TEST_P(CTimeoutTest, UnfinishedBusinessIsClosedInTime)
{
    const STimeoutCase& row = GetParam();
    SServiceLimits limits;
    limits.m_nSignInTimeoutMs = row.m_nSignInMs;
    limits.m_nIncompleteTimeoutMs = row.m_nIncompleteMs;
    StartServer(-1, limits);
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pMallory = Connect();
    if (row.m_bSignedIn)
        SignIn(*pMallory, "Mallory", 4);
    const QByteArray strName = row.m_bSignedIn ? "Mallory" : "";
    const std::size_t nMark = Mark();
    const CComData line = ClientMessage(COM_CHAT, strName, 4, "slowly, very slowly");
    const QByteArray bytes = line.Encode();

    int nLinesSent = 0;
    switch (row.m_eStall) {
    case EStall::Silent:
        break;
    case EStall::HalfMessage:
        pMallory->SendRaw(bytes.left(bytes.size() / 2));
        break;
    case EStall::Drip:
        for (qsizetype i = 0; i < bytes.size() - 1 && !pMallory->AtEnd(); ++i) {
            pMallory->SendRaw(bytes.mid(i, 1));
            PumpFor(40);
        }
        break;
    case EStall::WholeInHalves:
        for (; nLinesSent < 8; ++nLinesSent) {
            pMallory->SendRaw(bytes.left(bytes.size() / 2));
            PumpFor(60);
            pMallory->SendRaw(bytes.mid(bytes.size() / 2));
            PumpFor(10);
        }
        break;
    }

    std::vector<SLogLine> vecExpected;
    for (int i = 0; i < nLinesSent; ++i) {
        EXPECT_EQ(pAlice->Next(), line);
        EXPECT_EQ(pBob->Next(), line);
        vecExpected.push_back(ClientLine(strName, 4, line.m_strText));
    }
    if (row.m_pszWhy) {
        vecExpected.push_back(ServerLine("Server", -1, strName + ": " + row.m_pszWhy));
        if (row.m_bSignedIn) {
            for (CTestClient* pClient : {pAlice.get(), pBob.get()}) {
                EXPECT_EQ(pClient->Next(), Left("Mallory"));
                EXPECT_EQ(pClient->Next(), UserLeft("Mallory"));
            }
        }
        EXPECT_TRUE(PumpUntil([&] { return pMallory->AtEnd(); }));
        EXPECT_TRUE(WaitForClientCount(2));
        Forget(*pMallory);
        EXPECT_EQ(m_routes.m_vecRefreshes.back(), (std::vector<QByteArray>{"Alice", "Bob"}));
    } else {
        PumpFor(std::max(row.m_nSignInMs, row.m_nIncompleteMs) + 200);
        EXPECT_FALSE(pMallory->AtEnd());
        EXPECT_EQ(m_pServer->GetClientCount(), 3);
    }
    EXPECT_TRUE(WaitForLines(nMark, vecExpected.size()));
    EXPECT_EQ(LinesSince(nMark), vecExpected);
    ExpectPairTalks(*pAlice, *pBob);
    ExpectQuiet({pAlice.get(), pBob.get()});
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, CTimeoutTest,
    ::testing::Values(
        STimeoutCase{"SilentNeverSignsIn", 300, 0, false, EStall::Silent, kNotSignedIn},
        STimeoutCase{"HalfMessageBeforeSigningIn", 300, 0, false, EStall::HalfMessage,
                     kNotSignedIn},
        STimeoutCase{"HalfMessageNotSignedIn", 0, 300, false, EStall::HalfMessage, kIncomplete},
        STimeoutCase{"HalfMessageSignedIn", 0, 300, true, EStall::HalfMessage, kIncomplete},
        STimeoutCase{"DripOfOneMessage", 0, 300, true, EStall::Drip, kIncomplete},
        STimeoutCase{"SignedInInTimeStays", 300, 0, true, EStall::Silent, nullptr},
        STimeoutCase{"WholeMessagesInHalvesStay", 0, 300, true, EStall::WholeInHalves, nullptr},
        STimeoutCase{"NoLimitsSilentStays", 0, 0, false, EStall::Silent, nullptr},
        STimeoutCase{"NoLimitsHalfMessageStays", 0, 0, true, EStall::HalfMessage, nullptr}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

// Silent connections that hold every place under the client limit give their places back.
TEST_F(CExchangeTest, SilentConnectionsGiveBackTheirPlaces)
{
    SServiceLimits limits;
    limits.m_nSignInTimeoutMs = 300;
    StartServer(3, limits);
    auto pAlice = Join("Alice", 1);
    auto pSilent1 = Connect();
    auto pSilent2 = Connect();
    EXPECT_TRUE(PumpUntil([&] { return pSilent1->AtEnd() && pSilent2->AtEnd(); }));
    Forget(*pSilent1);
    Forget(*pSilent2);
    EXPECT_TRUE(WaitForClientCount(1));
    auto pBob = Join("Bob", 2);
    ExpectPairTalks(*pAlice, *pBob);
}

namespace {

// Restores the descriptor limit of the test process when it goes.
class CDescriptorLimit
{
public:
    CDescriptorLimit() { ::getrlimit(RLIMIT_NOFILE, &m_saved); }
    ~CDescriptorLimit()
    {
        for (int fd : m_arrSpare)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }

    // Lowers the soft limit a little above what is open, then takes every descriptor left
    // but one.
    bool ExhaustAllButOne()
    {
        int nHighest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            nHighest = std::max(nHighest, std::stoi(entry.path().filename().string()));
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(nHighest) + 16;
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            return false;
        // Lower descriptors may be free too: take them all (at most the limit's worth).
        for (rlim_t i = 0; i < lowered.rlim_cur; ++i) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            m_arrSpare.push_back(fd);
        }
        if (m_arrSpare.empty())
            return false;
        ::close(m_arrSpare.back());
        m_arrSpare.pop_back();
        return true;
    }
    void FreeAll()
    {
        for (int fd : m_arrSpare)
            ::close(fd);
        m_arrSpare.clear();
    }

private:
    rlimit m_saved{};
    std::vector<int> m_arrSpare;
};

double ProcessCpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

} // namespace

// Out of descriptors, the listener says so once, rests instead of spinning on the waiting
// connection, and greets it once descriptors are free again; connected users keep talking.
TEST_F(CExchangeTest, DescriptorExhaustionIsLoggedOnceWithoutSpinning)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime opens a pipe for each of its memory checks; with every descriptor
    // taken those checks report false errors, so this runs in the normal build only.
    GTEST_SKIP() << "needs free descriptors for the sanitizer runtime";
#endif
    CDescriptorLimit limit;
    StartServer();
    rlimit raised{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &raised), 0);
    EXPECT_EQ(raised.rlim_cur, raised.rlim_max); // raised at start
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    const std::size_t nMark = Mark();

    ASSERT_TRUE(limit.ExhaustAllButOne());
    CTestClient carol(m_nPort); // takes the last descriptor; the server has none to accept it
    ASSERT_TRUE(carol.IsConnected());
    // Only the server's events: a listener that spins keeps this loop from ever sleeping.
    const double nCpuBefore = ProcessCpuMs();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(600, &loop, &QEventLoop::quit);
    loop.exec();
    const double nCpuMs = ProcessCpuMs() - nCpuBefore;
    EXPECT_LT(nCpuMs, 0.5 * static_cast<double>(wall.elapsed())) << "the listener spins";
    EXPECT_EQ(carol.Queued(), 0);
    EXPECT_EQ(
        LinesSince(nMark),
        std::vector<SLogLine>{ServerLine(
            "Server", -1, "Out of file descriptors: new connections wait until some are freed.")});
    ExpectPairTalks(*pAlice, *pBob);

    limit.FreeAll();
    EXPECT_EQ(carol.Next(), Greeting());
    m_vecMembers.push_back({&carol, {}, 0});
    SignIn(carol, "Carol", 3);
    Forget(carol);
}

namespace {

struct SHistoryCase
{
    const char* m_pszLabel;
    bool m_bSignedIn;
    int m_nLines;
    int m_nLineSize;
    qsizetype m_nBound;
};

void PrintTo(const SHistoryCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CHistoryTest : public CExchangeTest, public ::testing::WithParamInterface<SHistoryCase>
{
};

} // namespace

// A chatter's history keeps its newest lines within the bound, each line costing its own size;
// the message count still counts every line, and the others receive every line.
TEST_P(CHistoryTest, HistoryKeepsTheNewestLinesWithinItsBound)
{
    const SHistoryCase& row = GetParam();
    SServiceLimits limits;
    limits.m_nMaxHistoryBytes = row.m_nBound;
    StartServer(-1, limits);
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pChatter = Connect();
    if (row.m_bSignedIn)
        SignIn(*pChatter, "Mallory", 4);
    const QByteArray strName = row.m_bSignedIn ? "Mallory" : "";
    const CClientRecord* pRecord = RecordOf(*pChatter);
    ASSERT_NE(pRecord, nullptr);
    const QByteArrayList lstBefore = pRecord->m_lstMessages;
    const int nCountBefore = m_pServer->GetMessageCount();

    std::vector<QByteArray> vecTexts;
    for (int i = 0; i < row.m_nLines; ++i) {
        QByteArray strText = QByteArray::number(i) + ':';
        strText += QByteArray(row.m_nLineSize - strText.size(), 'h');
        const CComData line = ClientMessage(COM_CHAT, strName, 4, strText);
        pChatter->Send(line);
        EXPECT_EQ(pAlice->Next(), line);
        EXPECT_EQ(pBob->Next(), line);
        vecTexts.push_back(strText);
    }
    EXPECT_EQ(m_pServer->GetMessageCount(), nCountBefore + row.m_nLines);
    const UserSnapshots users = m_pServer->Users();
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users[2].m_nMessageCount, lstBefore.size() + row.m_nLines);

    // What is kept is the newest lines, as many as fit (the newest always).
    const QByteArrayList& lstKept = pRecord->m_lstMessages;
    qsizetype nKeptBytes = 0;
    for (const QByteArray& strLine : lstKept) {
        nKeptBytes += strLine.size();
        // Built to size, not grown to twice it.
        EXPECT_LE(strLine.capacity(), strLine.size() + 64) << strLine.size();
    }
    ASSERT_FALSE(lstKept.isEmpty());
    EXPECT_TRUE(nKeptBytes <= row.m_nBound || lstKept.size() == 1) << nKeptBytes;
    std::vector<QByteArray> vecKeptTexts;
    for (const QByteArray& strLine : lstKept)
        vecKeptTexts.push_back(strLine.mid(strLine.indexOf(';') + 1));
    std::vector<QByteArray> vecAllTexts;
    for (const QByteArray& strLine : lstBefore)
        vecAllTexts.push_back(strLine.mid(strLine.indexOf(';') + 1));
    vecAllTexts.insert(vecAllTexts.end(), vecTexts.begin(), vecTexts.end());
    ASSERT_LE(vecKeptTexts.size(), vecAllTexts.size());
    const std::size_t nDropped = vecAllTexts.size() - vecKeptTexts.size();
    EXPECT_EQ(vecKeptTexts,
              std::vector<QByteArray>(vecAllTexts.begin() + static_cast<std::ptrdiff_t>(nDropped),
                                      vecAllTexts.end()));
    if (nDropped > 0) {
        // Nothing was dropped that would still have fitted.
        const qsizetype nTimeAndSemicolon = lstKept.back().indexOf(';') + 1;
        const qsizetype nNextOlder = nTimeAndSemicolon + vecAllTexts[nDropped - 1].size();
        EXPECT_GT(nKeptBytes + nNextOlder, row.m_nBound);
    }
    ExpectPairTalks(*pAlice, *pBob);
    ExpectQuiet({pAlice.get(), pBob.get()});
}

INSTANTIATE_TEST_SUITE_P(
    Histories, CHistoryTest,
    ::testing::Values(SHistoryCase{"SignedInChatterPastTheBound", true, 40, 100, 1000},
                      SHistoryCase{"NeverSignedInChatterPastTheBound", false, 40, 100, 1000},
                      SHistoryCase{"LinesLargerThanTheBound", true, 3, 5000, 1000},
                      SHistoryCase{"WithinTheBound", true, 5, 100, 100000},
                      SHistoryCase{"LargeLinesGrowNoSlack", true, 4, 300 * 1000, 1024 * 1024}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });
