// The service-level object both front ends drive: the port range, the limits from the
// settings, start and stop with their lines, and the wait for closing connections.
#include "platform/CSettingsStore.h"
#include "service/CChatService.h"
#include "service/CClientSocket.h"
#include "tests/service/ExchangeFixture.h"
#include "tests/support/FreePort.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>
#include <optional>
#include <unistd.h>

namespace {

// This one line is expected in three places: when listening fails, when Stop ends a running
// service, and when a running service is destroyed.
const SLogLine kStopped = ServerLine("Server", -1, "Server shutdown and offline!");

} // namespace

TEST(ChatService, PortRangeAndLimitsFromTheSettings)
{
    // A setting left out of a row is absent from the file and reads as its default.
    struct SSettings
    {
        std::optional<int> m_nMaxMessage;
        std::optional<int> m_nMaxPending;
        std::optional<int> m_nSignIns;
        std::optional<int> m_nNameLength;
        std::optional<int> m_nSignInTimeout; // seconds
        // This value is in seconds too, while the matching limit is in milliseconds.
        std::optional<int> m_nIncompleteTimeout;
        std::optional<int> m_nHistoryBytes;
    };
    // The port and the settings of a row are checked independently and share a row only to keep
    // the table short. The name also becomes the settings file's name, so it must be unique: two
    // rows with one name would share a file, and the later row would read values left by the
    // earlier one.
    struct SCase
    {
        const char* m_pszName;
        int m_nPort;
        bool m_bInRange;
        SSettings m_settings;
        SServiceLimits m_limits;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    // The expected limits show the clamping: 1023 is raised to 1024, and a name length of 0 to 1.
    // The sign-in timeout changes unit, so 5 seconds become 5000 ms. INT_MAX seconds times 1000
    // does not fit in an int, which is why that row expects 86400 * 1000 = 86400000.
    const SCase arrCases[] = {
        {"defaults", 1500, true, {}, {1048576, 16 * 1024 * 1024, 3, 255, 60000, 60000, 1048576}},
        {"top of the range",
         65000,
         true,
         {2048, 128 * 1024, 10, 16, 5, 0, 4096},
         {2048, 128 * 1024, 10, 16, 5000, 0, 4096}},
        {"floors", 1499, false, {1024, 64 * 1024, 0, 1, 0, 0, 0}, {1024, 64 * 1024, 0, 1, 0, 0, 0}},
        {"below the floors",
         65001,
         false,
         {1023, 64 * 1024 - 1, -1, 0, -1, -1, -1},
         {1024, 64 * 1024, 0, 1, 0, 0, 0}},
        {"zero", 0, false, {0, 0, 0, 0, 0, 0, 0}, {1024, 64 * 1024, 0, 1, 0, 0, 0}},
        {"negative", -1500, false, {-1, -1, -5, -1, -5, -60, -5}, {1024, 64 * 1024, 0, 1, 0, 0, 0}},
        // Time limits stop at a day.
        {"largest",
         kMax,
         false,
         {kMax, kMax, kMax, kMax, kMax, kMax, kMax},
         {kMax, kMax, kMax, kMax, 86400000, 86400000, kMax}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszName);
        const QString strFile = dir.filePath(QString::fromLatin1(c.m_pszName) + ".ini");
        {
            // The writing store ends with this block, before the same file is opened again, so the
            // limits come from what was written to the file and not from a store still in use.
            CSettingsStore settings(strFile);
            const std::pair<const SSettingInt*, std::optional<int>> arrValues[] = {
                {&Setting::MaxMessageSize, c.m_settings.m_nMaxMessage},
                {&Setting::MaxPendingOutput, c.m_settings.m_nMaxPending},
                {&Setting::MaxSignInsPerSecond, c.m_settings.m_nSignIns},
                {&Setting::MaxNameLength, c.m_settings.m_nNameLength},
                {&Setting::SignInTimeout, c.m_settings.m_nSignInTimeout},
                {&Setting::IncompleteMessageTimeout, c.m_settings.m_nIncompleteTimeout},
                {&Setting::MaxHistoryBytes, c.m_settings.m_nHistoryBytes},
            };
            for (const auto& [pKey, nValue] : arrValues) {
                // This tests whether a value is present, not whether it is nonzero. The "zero" row
                // therefore writes real zeros, while the "defaults" row writes nothing.
                if (nValue)
                    settings.WriteInt(*pKey, *nValue);
            }
        }
        const CSettingsStore settings(strFile);
        const SServiceLimits limits = CChatService::MakeLimits(settings);
        EXPECT_EQ(limits.m_nMaxMessage, c.m_limits.m_nMaxMessage);
        EXPECT_EQ(limits.m_nMaxPending, c.m_limits.m_nMaxPending);
        EXPECT_EQ(limits.m_nMaxSignInsPerSecond, c.m_limits.m_nMaxSignInsPerSecond);
        EXPECT_EQ(limits.m_nMaxNameLength, c.m_limits.m_nMaxNameLength);
        EXPECT_EQ(limits.m_nSignInTimeoutMs, c.m_limits.m_nSignInTimeoutMs);
        EXPECT_EQ(limits.m_nIncompleteTimeoutMs, c.m_limits.m_nIncompleteTimeoutMs);
        EXPECT_EQ(limits.m_nMaxHistoryBytes, c.m_limits.m_nMaxHistoryBytes);
        // The rows hold both edges from both sides: 1500 and 65000 are accepted, 1499 and 65001
        // are refused.
        EXPECT_EQ(CChatService::IsValidPort(c.m_nPort), c.m_bInRange);

        // A port outside the range is refused before anything is logged or listened on.
        CRecordingRoutes routes;
        CChatService service(&routes);
        // Only refused ports are passed to Start. Starting the accepted rows would listen on the
        // fixed ports 1500 and 65000, which another program on the machine may already hold.
        if (!c.m_bInRange) {
            EXPECT_EQ(service.Start(c.m_nPort, -1, limits), CChatService::EStart::InvalidPort);
            EXPECT_FALSE(service.IsRunning());
            EXPECT_TRUE(routes.m_vecLines.empty());
        }
    }
    // The text spells out the bounds, so a change of the range has to change this string as well.
    EXPECT_EQ(CChatService::InvalidPortText(),
              "Invalid port number.\nValid range is between 1500 and 65000.");
}

TEST(ChatService, StartLogsTheStartedLineOrTheStoppedLineWhenThePortIsTaken)
{
    // The port is kept in a variable because the second service must ask for the same one.
    const quint16 nPort = FreePort();
    // The routes are declared outside the block because the service still logs to them while it is
    // being destroyed.
    CRecordingRoutes routes;
    {
        CChatService service(&routes);
        ASSERT_EQ(service.Start(nPort, -1, {}), CChatService::EStart::Started);
        EXPECT_TRUE(service.IsRunning());
        EXPECT_EQ(service.Port(), nPort);
        // The whole list is compared, so an extra line logged during the start would fail here
        // too.
        EXPECT_EQ(routes.m_vecLines,
                  std::vector<SLogLine>{ServerLine("Server", -1,
                                                   "Server started and online on port " +
                                                       QByteArray::number(nPort) + "!")});

        // A second service on the same port fails, logs the stopped line and says why.
        CRecordingRoutes other;
        CChatService busy(&other);
        EXPECT_EQ(busy.Start(nPort, -1, {}), CChatService::EStart::ListenFailed);
        EXPECT_FALSE(busy.IsRunning());
        EXPECT_FALSE(busy.ErrorString().isEmpty());
        EXPECT_EQ(other.m_vecLines, std::vector<SLogLine>{kStopped});
    }
    // Destroying a running service stops it.
    EXPECT_EQ(routes.m_vecLines.back(), kStopped);
}

TEST(ChatService, StopClosesEveryConnectionThenDrains)
{
    CRecordingRoutes routes;
    CChatService service(&routes);
    // The spy is attached before the start so that a signal emitted too early would also be
    // counted at the end.
    QSignalSpy drained(&service, &CChatService::drained);
    ASSERT_EQ(service.Start(FreePort(), -1, {}), CChatService::EStart::Started);
    CTestClient alice(service.Port());
    CTestClient anonymous(service.Port());
    ASSERT_TRUE(alice.IsConnected() && anonymous.IsConnected());
    EXPECT_EQ(alice.Next(), Expect::Greeting());
    EXPECT_EQ(anonymous.Next(), Expect::Greeting());
    alice.Send(ClientMessage(COM_SIGNIN, "Alice", 3));
    EXPECT_EQ(alice.Next(), Expect::Welcome("Alice"));
    // The list includes the connection that never signed in, hence two entries although only Alice
    // has a name.
    ASSERT_TRUE(PumpUntil([&] { return service.Users().size() == 2; }));
    EXPECT_EQ(service.Users().front().m_strName, "Alice");
    EXPECT_EQ(service.ClientCount(), 2);
    // Open connections do not count against being drained. Only connections that are still closing
    // do, as the check after Stop shows.
    EXPECT_TRUE(service.IsDrained());

    // A position is remembered rather than an iterator, because lines added later may reallocate
    // the vector.
    const std::size_t nMark = routes.m_vecLines.size();
    EXPECT_TRUE(service.Stop());
    EXPECT_FALSE(service.Stop()); // nothing left to stop, nothing logged
    // The copy is taken after both Stop calls, so a line logged by the second one would show up in
    // the comparison below.
    const std::vector<SLogLine> vecStop(routes.m_vecLines.begin() + nMark, routes.m_vecLines.end());
    // The service's own line comes first, then one line for each connection in the order they
    // connected. The connection without a name leaves nothing before the colon.
    EXPECT_EQ(vecStop, (std::vector<SLogLine>{
                           kStopped,
                           ServerLine("Server", -1, "Alice: Connection closed by server."),
                           ServerLine("Server", -1, ": Connection closed by server."),
                       }));
    EXPECT_FALSE(service.IsDrained()); // the closing messages are still on their way
    // The connections leave the count and the user list at once, although their sockets are still
    // closing.
    EXPECT_EQ(service.ClientCount(), 0);
    EXPECT_TRUE(service.Users().empty());

    for (CTestClient* pClient : {&alice, &anonymous}) {
        // Notices sent before the stop may still be unread, so everything is read and only the
        // last message is compared: nothing may follow the closing message.
        std::optional<CComData> last;
        while (const std::optional<CComData> msg = pClient->Next())
            last = msg;
        EXPECT_EQ(last, Expect::ClosedByServer());
        EXPECT_TRUE(pClient->AtEnd());
        pClient->Close(); // ends the server's linger early
    }
    EXPECT_TRUE(PumpUntil([&] { return service.IsDrained(); }));
    // Two connections finished closing, yet the signal comes once, for the service as a whole.
    EXPECT_EQ(drained.count(), 1);
}

TEST(ChatService, AConnectionThatCannotBeMadeNonBlockingIsRefused)
{
    // The arena is declared first, so it outlives both sockets that are given its address.
    CTurnArena arena;
    // A pipe is no socket: it can be made non-blocking; the socket options fail and are only
    // reported.
    int arrPipe[2] = {-1, -1};
    ASSERT_EQ(::pipe(arrPipe), 0);
    {
        const CClientSocket pipeEnd(nullptr, &arena, arrPipe[0], {});
        EXPECT_TRUE(pipeEnd.IsUsable());
    } // closes arrPipe[0]
    ::close(arrPipe[1]);
    // A descriptor that is not open cannot.
    const CClientSocket closed(nullptr, &arena, 1 << 20, {});
    EXPECT_FALSE(closed.IsUsable());
}
