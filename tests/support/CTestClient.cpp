/*
 * Drives a non-blocking socket client from the same thread that runs the Qt event loop, so a
 * server living in that loop can answer while a test waits. The constructor enters the client in a
 * shared list; PumpEvents runs Qt's events, polls the listed sockets and calls ReadAvailable on
 * those with something to report. Received bytes gather in m_in, DecodeBuffered cuts them into
 * messages, and Next takes these from the queue. Waiting anywhere without pumping would stall both
 * sides.
 */
#include "tests/support/CTestClient.h"

#include "service/CComDecoder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Large enough for every message a test sends; the server's own cap is what is under test.
constexpr qsizetype kClientMaxMessage = 256 * 1024 * 1024;

// Holds plain pointers without owning them: the constructor adds a client once it has a socket,
// and the destructor takes it out.
std::vector<CTestClient*>& LiveClients()
{
    static std::vector<CTestClient*> s_vecClients;
    return s_vecClients;
}

} // namespace

CTestClient::CTestClient(quint16 nPort, int nReceiveBuffer, bool bIPv6)
{
    m_fd = ::socket(bIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    // The receive buffer has to be set before connecting, since the TCP window scale is settled in
    // the handshake.
    if (nReceiveBuffer > 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &nReceiveBuffer, sizeof nReceiveBuffer);
    // Every write leaves as its own segment, so split messages really arrive split.
    const int nOne = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof nOne);
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);

    sockaddr_storage storage{};
    socklen_t nLength = 0;
    if (bIPv6) {
        auto* pAddr = reinterpret_cast<sockaddr_in6*>(&storage);
        pAddr->sin6_family = AF_INET6;
        pAddr->sin6_port = htons(nPort);
        pAddr->sin6_addr = in6addr_loopback;
        nLength = sizeof(sockaddr_in6);
    } else {
        auto* pAddr = reinterpret_cast<sockaddr_in*>(&storage);
        pAddr->sin_family = AF_INET;
        pAddr->sin_port = htons(nPort);
        pAddr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        nLength = sizeof(sockaddr_in);
    }
    LiveClients().push_back(this);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&storage), nLength) == 0) {
        m_bConnected = true;
        return;
    }
    if (errno != EINPROGRESS)
        return;
    // The server may be pausing; keep its loop running until the handshake is done.
    const bool bDone = PumpUntil([this] {
        pollfd p{m_fd, POLLOUT, 0};
        return ::poll(&p, 1, 0) > 0;
    });
    // Poll also wakes for a connection that failed, so the socket's own error decides whether it
    // is up.
    int nError = 0;
    socklen_t len = sizeof nError;
    if (bDone && ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &nError, &len) == 0 && nError == 0)
        m_bConnected = true;
}

CTestClient::~CTestClient()
{
    // Leaves the list before anything else, so that PumpEvents cannot reach a destroyed client.
    std::erase(LiveClients(), this);
    if (m_fd >= 0)
        ::close(m_fd);
}

quint16 CTestClient::LocalPort() const
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&addr)->sin_port);
}

// Sends the whole array or marks the client failed, within 20 seconds. After a failure later calls
// do nothing, because the stream may have stopped in the middle of a message.
void CTestClient::SendRaw(const QByteArray& bytes)
{
    if (!IsConnected() || m_bSendFailed)
        return;
    qsizetype nSent = 0;
    QDeadlineTimer deadline(20000);
    while (nSent < bytes.size() && !deadline.hasExpired()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test program.
        const ssize_t n = ::send(m_fd, bytes.constData() + nSent,
                                 static_cast<size_t>(bytes.size() - nSent), MSG_NOSIGNAL);
        if (n > 0) {
            nSent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The socket's buffer is full; pumping lets the server read and make room, where a
            // plain retry would spin until the deadline.
            PumpEvents(1);
            continue;
        }
        m_bSendFailed = true;
        return;
    }
    if (nSent < bytes.size())
        m_bSendFailed = true;
}

std::optional<CComData> CTestClient::Next(int nTimeoutMs)
{
    // The end of the stream or a protocol error stops the wait early, but messages decoded before
    // it are still handed out one by one.
    PumpUntil([this] { return !m_queue.empty() || m_bEof || m_bProtocolError; }, nTimeoutMs);
    if (m_queue.empty())
        return std::nullopt;
    SReceived received = std::move(m_queue.front());
    m_queue.pop_front();
    m_lastRaw = std::move(received.m_raw);
    return std::move(received.m_msg);
}

bool CTestClient::WaitClosed(int nTimeoutMs)
{
    PumpUntil([this] { return m_bEof; }, nTimeoutMs);
    // True only when nothing is left over: an unread message, or the bytes of an incomplete one,
    // makes this false even though the stream has ended.
    return m_bEof && m_queue.empty() && m_nInOffset == m_in.size();
}

void CTestClient::ShutdownWrite()
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
}

void CTestClient::Close(bool bAbort)
{
    if (m_fd < 0)
        return;
    if (bAbort) {
        // Lingering for zero seconds makes close send a reset instead of an orderly end,
        // discarding unsent data.
        const linger l{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(m_fd);
    m_fd = -1;
    m_bConnected = false;
}

void CTestClient::ReadAvailable()
{
    if (m_fd < 0 || !m_bReading || m_bEof)
        return;
    // 64 rounds of 64 KiB make at most 4 MiB a call.
    std::array<char, 64 * 1024> buffer;
    // Bounded per turn so one busy client cannot starve the server's loop.
    for (int nRound = 0; nRound < 64; ++nRound) {
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        if (n > 0) {
            // With all bytes decoded the buffer starts over, so the offset and the array do not
            // keep growing.
            if (m_nInOffset > 0 && m_nInOffset == m_in.size()) {
                m_in.resize(0);
                m_nInOffset = 0;
            }
            m_in.append(buffer.data(), n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        m_bEof = true; // orderly close or reset
        break;
    }
    DecodeBuffered();
}

void CTestClient::DecodeBuffered()
{
    // The offset moves past whole messages only. With 30 bytes holding messages of 12 and 10, it
    // goes to 12, then 22, and the last 8 stay for the next read.
    while (m_nInOffset < m_in.size()) {
        CComData msg;
        qsizetype nUsed = 0;
        const auto r =
            CComDecoder::Decode(m_in.constData() + m_nInOffset, m_in.size() - m_nInOffset,
                                kClientMaxMessage, msg, nUsed);
        if (r == CComDecoder::EResult::NeedMore)
            break;
        if (r == CComDecoder::EResult::Violation) {
            m_bProtocolError = true;
            break;
        }
        m_queue.push_back({std::move(msg), m_in.mid(m_nInOffset, nUsed)});
        m_nInOffset += nUsed;
    }
    // Consumed bytes are cut off only beyond 1 MiB, as doing so for each message would shift the
    // remainder every time.
    if (m_nInOffset > 1024 * 1024) {
        m_in.remove(0, m_nInOffset);
        m_nInOffset = 0;
    }
}

void PumpEvents(int nWaitMs)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::vector<pollfd> vecPoll;
    std::vector<CTestClient*> vecClients;
    for (CTestClient* pClient : LiveClients()) {
        if (pClient->m_fd >= 0 && pClient->m_bReading && !pClient->m_bEof) {
            vecPoll.push_back({pClient->m_fd, POLLIN, 0});
            vecClients.push_back(pClient);
        }
    }
    if (vecPoll.empty()) {
        // Without a socket to watch this is a plain sleep, which keeps PumpUntil from spinning.
        if (nWaitMs > 0)
            ::poll(nullptr, 0, nWaitMs);
        return;
    }
    if (::poll(vecPoll.data(), vecPoll.size(), nWaitMs) <= 0)
        return;
    for (std::size_t i = 0; i < vecPoll.size(); ++i) {
        // Any event counts, not just POLLIN: a hang-up or error must reach recv too, which then
        // sets m_bEof.
        if (vecPoll[i].revents != 0)
            vecClients[i]->ReadAvailable();
    }
}

// The condition is tested before any pumping and once more at the deadline, so a result arriving
// in the last turn still counts.
bool PumpUntil(const std::function<bool()>& bCondition, int nTimeoutMs)
{
    QDeadlineTimer deadline(nTimeoutMs);
    while (!bCondition()) {
        if (deadline.hasExpired())
            return bCondition();
        PumpEvents(1);
    }
    return true;
}

void PumpFor(int nMs)
{
    QDeadlineTimer deadline(nMs);
    while (!deadline.hasExpired())
        PumpEvents(1);
}

// GoogleTest finds this by its name and argument type when it prints a message in a failure. Texts
// over 80 bytes are cut: one of 200 shows its first 60 and "(200 bytes)".
void PrintTo(const CComData& msg, std::ostream* pOut)
{
    auto text = [](const QByteArray& s) {
        if (s.size() > 80)
            return "\"" + s.left(60).toStdString() + "...\" (" + std::to_string(s.size()) +
                   " bytes)";
        return "\"" + s.toStdString() + "\"";
    };
    *pOut << "{kind " << msg.m_nType << ", " << text(msg.m_strName) << ", icon " << msg.m_nIcon
          << ", " << text(msg.m_strText) << ", " << text(msg.m_strAddress) << ", " << msg.m_nPort
          << ", " << msg.m_nSocket << "}";
}
