// The chat service on its own thread: chat between real loopback clients keeps flowing while
// the window's thread is blocked, and the window gets every line once it runs again.

#include "tests/shell/ShellFixture.h"

#include "service/CComDecoder.h"
#include "shell/CServerControl.h"
#include "views/CClientsComView.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <iostream>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A chat peer with a blocking socket and no Qt event loop, usable on any thread.
class CThreadPeer
{
public:
    // The connect blocks until it succeeds or fails. A failure is only recorded in m_bConnected,
    // so callers check IsConnected before they send.
    explicit CThreadPeer(quint16 nPort) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(nPort);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_bConnected =
            m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~CThreadPeer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    CThreadPeer(const CThreadPeer&) = delete;
    CThreadPeer& operator=(const CThreadPeer&) = delete;

    bool IsConnected() const { return m_bConnected; }

    bool Send(const CComData& msg)
    {
        const QByteArray bytes = msg.Encode();
        // MSG_NOSIGNAL turns a send to a closed connection into an error return; without it
        // SIGPIPE could end the whole test process. A partial send counts as failure.
        return ::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) ==
               bytes.size();
    }

    // The next message before the deadline, if any.
    std::optional<CComData> Next(Clock::time_point tDeadline)
    {
        CComData msg;
        while (true) {
            // The decoder is asked before the socket because one recv can bring several messages;
            // those left over are returned without waiting. Part of a message stays in the decoder
            // until more bytes are fed.
            const CComDecoder::EResult r = m_decoder.Next(msg);
            if (r == CComDecoder::EResult::Message)
                return msg;
            if (r == CComDecoder::EResult::Violation)
                return std::nullopt;
            // The time left is worked out anew on each round, so a message arriving in small
            // pieces cannot stretch the deadline.
            const auto nLeft =
                std::chrono::duration_cast<std::chrono::milliseconds>(tDeadline - Clock::now())
                    .count();
            pollfd fd{m_fd, POLLIN, 0};
            // The check for nLeft comes first because poll takes a negative timeout as waiting
            // without end.
            if (nLeft <= 0 || ::poll(&fd, 1, static_cast<int>(nLeft)) <= 0)
                return std::nullopt;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero is the end of the stream and a negative count an error. Both give no message,
            // just as a deadline or a violation does, so a caller cannot tell them apart.
            if (n <= 0)
                return std::nullopt;
            m_decoder.Feed(buffer, n);
        }
    }

    // The kind of the last message before the server closed the stream; -1 at the deadline.
    qint32 LastKindBeforeEnd(Clock::time_point tDeadline)
    {
        qint32 nKind = -1;
        CComData msg;
        while (Clock::now() < tDeadline) {
            // Everything decoded so far is drained before the next read, so a message that came
            // with the last bytes is counted before recv reports the end.
            while (m_decoder.Next(msg) == CComDecoder::EResult::Message)
                nKind = msg.m_nType;
            pollfd fd{m_fd, POLLIN, 0};
            // Waiting in slices of 100 ms brings the loop back to its deadline check, so it
            // overruns by about one slice at most.
            if (::poll(&fd, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return nKind;
            m_decoder.Feed(buffer, n);
        }
        return -1;
    }

    // Reads until a message of that kind and text arrives; false at the deadline.
    bool WaitFor(qint32 nType, const QByteArray& strText, Clock::time_point tDeadline)
    {
        // Messages that do not match are read and dropped, so successive waits on one peer must
        // follow the order of arrival.
        while (const std::optional<CComData> msg = Next(tDeadline)) {
            if (msg->m_nType == nType && msg->m_strText == strText)
                return true;
        }
        return false;
    }

private:
    int m_fd;
    bool m_bConnected = false;
    CComDecoder m_decoder;
};

// The peer thread fills this and the window's thread reads it only after join, so it needs no
// lock. Texts and latencies are added in pairs and share their indexes.
struct SRelayResult
{
    bool m_bSignedIn = false;
    std::vector<QByteArray> m_vecReceived; // chat texts Bob got from Alice, in order
    std::vector<double> m_vecLatencyMs;    // send to arrival, per line
    Clock::time_point m_tLastArrival{};
};

} // namespace

class ServiceThread : public CShellTest
{
};

TEST_F(ServiceThread, RunsOnThePlainUnixEventLoopOffTheWindowThread)
{
    QThread* pThread = nullptr;
    QByteArray strDispatcher;
    // The lambda writes to locals of this function that are read right after, so the test relies
    // on Call returning only once the lambda has run.
    Frame().Server().Thread().Call([&](CChatService&) {
        pThread = QThread::currentThread();
        strDispatcher = QAbstractEventDispatcher::instance()->metaObject()->className();
    });
    EXPECT_NE(pThread, nullptr);
    EXPECT_NE(pThread, QThread::currentThread());
    EXPECT_EQ(strDispatcher, "QEventDispatcherUNIX");
    // Only the service's thread was started with the plain loop.
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_NO_THREADED_GLIB"));
}

TEST_F(ServiceThread, ChatFlowsWhileTheWindowThreadIsBlocked)
{
    // Fifty lines at 40 ms apart take about 2 s, well inside the 5 s block, which leaves room for
    // a slow machine.
    constexpr int kLines = 50;
    constexpr auto kSpacing = std::chrono::milliseconds(40);
    constexpr auto kBlock = std::chrono::seconds(5);
    StartOn(FreePort());
    ASSERT_TRUE(Frame().IsRunning());
    const quint16 nPort = Frame().Server().Port();

    // The two promises order the threads: signedIn tells the window's thread that the set-up has
    // ended, go tells the peers that the block begins.
    std::promise<void> signedIn;
    std::promise<void> go;
    std::shared_future<void> goSignal = go.get_future().share();
    SRelayResult result;
    std::thread peers([&] {
        const Clock::time_point tSetUp = Clock::now() + std::chrono::seconds(10);
        CThreadPeer alice(nPort);
        CThreadPeer bob(nPort);
        // The chain stops at the first failure. Alice is welcomed before Bob signs in, so Bob's
        // entry reaches her as a later message and her last wait can find it.
        result.m_bSignedIn = alice.IsConnected() && bob.IsConnected() &&
                             alice.Send(CComData(COM_SIGNIN, "Alice", 1, {})) &&
                             alice.WaitFor(COM_CHAT, "Welcome Alice. Session started!", tSetUp) &&
                             bob.Send(CComData(COM_SIGNIN, "Bob", 2, {})) &&
                             bob.WaitFor(COM_CHAT, "Welcome Bob. Session started!", tSetUp) &&
                             // Bob's entry in Alice's list: both sign-ins are complete.
                             alice.WaitFor(COM_USER, "Bob", tSetUp);
        // This is set on failure too, so the window's thread does not wait out its 12 seconds.
        signedIn.set_value();
        if (!result.m_bSignedIn)
            return;
        goSignal.wait();
        // Bob stops waiting 200 ms before the block is due to end, so a line held back until the
        // window runs is missed rather than counted.
        const Clock::time_point tEnd = Clock::now() + kBlock - std::chrono::milliseconds(200);
        for (int i = 0; i < kLines; ++i) {
            const QByteArray strText = "line " + QByteArray::number(i);
            const Clock::time_point tSent = Clock::now();
            if (!alice.Send(CComData(COM_CHAT, "Alice", 1, strText)))
                break;
            // Bob must get this line before Alice sends the next, which ties each latency to its
            // own line. Other messages, such as his user list entries, are skipped.
            while (const std::optional<CComData> msg = bob.Next(tEnd)) {
                if (msg->m_nType != COM_CHAT || msg->m_strName != "Alice")
                    continue;
                result.m_tLastArrival = Clock::now();
                result.m_vecReceived.push_back(msg->m_strText);
                result.m_vecLatencyMs.push_back(
                    std::chrono::duration<double, std::milli>(result.m_tLastArrival - tSent)
                        .count());
                break;
            }
            // The pause counts from the send, not the arrival: after a relay of 5 ms it lasts
            // about 35 ms.
            std::this_thread::sleep_until(tSent + kSpacing);
        }
    });

    // The window's thread takes no part in the sign-ins and then blocks for five seconds.
    const bool bReady =
        signedIn.get_future().wait_for(std::chrono::seconds(12)) == std::future_status::ready;
    const Clock::time_point tBlockStart = Clock::now();
    go.set_value();
    std::this_thread::sleep_for(kBlock);
    const Clock::time_point tBlockEnd = Clock::now();
    // The join comes before the assertions because an early return would destroy a joinable
    // std::thread, which terminates the program. For the same reason go is set even when bReady is
    // false.
    peers.join();
    ASSERT_TRUE(bReady);
    ASSERT_TRUE(result.m_bSignedIn);

    std::vector<QByteArray> vecExpected;
    for (int i = 0; i < kLines; ++i)
        vecExpected.push_back("line " + QByteArray::number(i));
    EXPECT_EQ(result.m_vecReceived, vecExpected);
    EXPECT_LT(result.m_tLastArrival, tBlockEnd) << "lines arrived only after the window ran";
    if (!result.m_vecLatencyMs.empty()) {
        std::vector<double> vecSorted = result.m_vecLatencyMs;
        std::sort(vecSorted.begin(), vecSorted.end());
        // The figures are only printed, since timings vary by machine. For 50 lines the median
        // shown is element 25, the upper of the middle two.
        std::cout << "relay while the window was blocked for "
                  << std::chrono::duration<double>(tBlockEnd - tBlockStart).count() << " s: median "
                  << vecSorted[vecSorted.size() / 2] << " ms, max " << vecSorted.back() << " ms\n";
    }

    // Once the window runs again its clients log holds every line, in order.
    std::vector<QByteArray> vecLogged;
    // The list is rebuilt on each call because the log grows while events are pumped.
    auto chatLines = [&] {
        vecLogged.clear();
        for (const QByteArray& strLine : LogLines(*ClientsLogView())) {
            if (strLine.startsWith("Alice|1|line "))
                vecLogged.push_back(strLine.mid(int(sizeof "Alice|1|") - 1));
        }
        // With >= a surplus line ends the wait too, and the comparison below then reports it.
        return vecLogged.size() >= vecExpected.size();
    };
    EXPECT_TRUE(PumpUntil(chatLines));
    EXPECT_EQ(vecLogged, vecExpected);
}

TEST_F(ServiceThread, EveryClientGetsItsClosingMessageBeforeTheWindowGoes)
{
    StartOn(FreePort());
    ASSERT_TRUE(Frame().IsRunning());
    const quint16 nPort = Frame().Server().Port();
    std::promise<void> signedIn;
    qint32 nLastKind = 0;
    bool bSignedIn = false;
    std::thread peer([&] {
        // One deadline covers both the sign-in and the wait for the closing message.
        const Clock::time_point tDeadline = Clock::now() + std::chrono::seconds(10);
        CThreadPeer alice(nPort);
        bSignedIn = alice.IsConnected() && alice.Send(CComData(COM_SIGNIN, "Alice", 1, {})) &&
                    alice.WaitFor(COM_CHAT, "Welcome Alice. Session started!", tDeadline);
        signedIn.set_value();
        if (bSignedIn)
            nLastKind = alice.LastKindBeforeEnd(tDeadline);
    });
    // The result is not needed here: the join below waits for the thread anyway, and bSignedIn
    // then tells whether the set-up worked.
    signedIn.get_future().wait_for(std::chrono::seconds(12));
    // The window goes without the operator's close (the session ends, say).
    const Clock::time_point tStart = Clock::now();
    DestroyFrame();
    const double dSeconds = std::chrono::duration<double>(Clock::now() - tStart).count();
    // nLastKind and bSignedIn are plain variables written by the peer thread, so they may be read
    // only after this join.
    peer.join();
    ASSERT_TRUE(bSignedIn);
    EXPECT_EQ(nLastKind, COM_CLOSED);
    // The peer closed at once, so the window did not wait out the linger.
    EXPECT_LT(dSeconds, 2.0);
}
