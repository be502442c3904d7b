#include "service/CClientSocket.h"

#include "service/IConnectionOwner.h"

#include <QTimerEvent>

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One receive buffer shared by all connections of a thread: bytes are copied into a
// connection's decoder only as they arrive, so idle connections hold no buffer.
using ReceiveBuffer = std::array<char, 64 * 1024>;

ReceiveBuffer& ThreadReceiveBuffer()
{
    thread_local const std::unique_ptr<ReceiveBuffer> pBuffer = std::make_unique<ReceiveBuffer>();
    return *pBuffer;
}

bool PeerName(qintptr nDescriptor, sockaddr_storage& addr)
{
    socklen_t len = sizeof addr;
    return ::getpeername(static_cast<int>(nDescriptor), reinterpret_cast<sockaddr*>(&addr), &len) ==
           0;
}

// An option the connection works without (it only finds dead peers sooner or sends sooner):
// a failure is reported and the connection goes on.
void SetOption(int fd, int level, int name, int value, const char* pszName)
{
    if (::setsockopt(fd, level, name, &value, sizeof value) != 0)
        qWarning("velinto: setting %s on a connection failed: %s", pszName, std::strerror(errno));
}

// Keep-alive, a bound on unacknowledged data, and no Nagle delay.
void SetOptions(int fd)
{
    // A peer that vanished without a FIN or RST is found within about two minutes.
    SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1, "SO_KEEPALIVE");
    SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, 60, "TCP_KEEPIDLE");
    SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, 10, "TCP_KEEPINTVL");
    SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, 6, "TCP_KEEPCNT");
    // Keep-alive probes wait while data is unacknowledged; this bounds that case the same way.
    SetOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, CClientSocket::kUserTimeoutMs, "TCP_USER_TIMEOUT");
    // Output is batched per event-loop turn already; Nagle would only add latency.
    SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1, "TCP_NODELAY");
}

// A connection that could block would stall every other one.
bool MakeNonBlocking(int fd)
{
    const int nFlags = ::fcntl(fd, F_GETFL);
    return nFlags != -1 && ::fcntl(fd, F_SETFL, nFlags | O_NONBLOCK) != -1;
}

} // namespace

CClientSocket::CClientSocket(IConnectionOwner* pOwner, CTurnArena* pArena, qintptr nDescriptor,
                             const SServiceLimits& limits)
    : m_pOwner(pOwner), m_nDescriptor(nDescriptor), m_pArena(pArena),
      m_decoder(limits.m_nMaxMessage), m_queue(pArena), m_nMaxPending(limits.m_nMaxPending),
      m_nIncompleteTimeoutMs(limits.m_nIncompleteTimeoutMs)
{
    const int fd = static_cast<int>(nDescriptor);
    m_bUsable = MakeNonBlocking(fd);
    if (m_bUsable)
        SetOptions(fd);
    else
        qWarning("velinto: a connection cannot be made non-blocking: %s", std::strerror(errno));

    // A connection made on its own (without a listener) gets a poller of its own.
    m_pPoller = pOwner ? pOwner->Poller() : std::make_shared<CSocketPoller>();
    if (m_bUsable) {
        SetInterest(true, false);
        // A connection nobody watches would never be read or seen to close.
        m_bUsable = m_bWatched;
        if (!m_bUsable)
            qWarning("velinto: a connection cannot be watched for input: %s", std::strerror(errno));
    }

    m_timerLinger.setSingleShot(true);
    connect(&m_timerLinger, &QTimer::timeout, this, &CClientSocket::Finish);
    if (limits.m_nSignInTimeoutMs > 0)
        m_timerSignIn.start(limits.m_nSignInTimeoutMs, this);
}

CClientSocket::~CClientSocket()
{
    if (m_eState != EState::Closed) {
        SetInterest(false, false);
        ::close(static_cast<int>(m_nDescriptor));
    }
}

void CClientSocket::SetInterest(bool bRead, bool bWrite)
{
    if (bRead == m_bWantRead && bWrite == m_bWantWrite)
        return;
    m_bWantRead = bRead;
    m_bWantWrite = bWrite;
    const int fd = static_cast<int>(m_nDescriptor);
    if (!bRead && !bWrite) {
        m_pPoller->Remove(fd, this);
        m_bWatched = false;
    } else if (m_bWatched) {
        m_pPoller->Modify(fd, this, bRead, bWrite);
    } else {
        m_bWatched = m_pPoller->Add(fd, this, bRead, bWrite);
    }
}

void CClientSocket::SendData(const CComData& data)
{
    if (m_eState != EState::Open || m_bOverflow)
        return;
    TakeBroadcasts();
    m_queue.Queue(m_pArena->Append(data));
    AfterQueued();
}

void CClientSocket::SendSpan(CTurnArena::SSpan span)
{
    if (m_eState != EState::Open || m_bOverflow)
        return;
    TakeBroadcasts();
    m_queue.Queue(span);
    AfterQueued();
}

void CClientSocket::ExpectBroadcasts()
{
    if (!m_bDirty && m_pOwner && m_eState == EState::Open) {
        m_bDirty = true;
        m_pOwner->OnOutputQueued(*this);
    }
}

void CClientSocket::TakeBroadcasts()
{
    m_queue.CatchUp(m_eState == EState::Open && !m_bOverflow);
}

void CClientSocket::AfterQueued()
{
    if (!m_pOwner)
        return;
    // Every connection holding arena bytes is flushed before the turn's arena is reset.
    if (!m_bDirty && m_queue.HasSpans()) {
        m_bDirty = true;
        m_pOwner->OnOutputQueued(*this);
    }
}

void CClientSocket::DiscardOutput()
{
    m_queue.CatchUp(false);
    m_queue.CutAtMessageBoundary();
}

void CClientSocket::FlushTurn()
{
    m_bDirty = false;
    Flush();
}

void CClientSocket::Flush()
{
    if (m_eState == EState::Closed)
        return;
    TakeBroadcasts();
    switch (m_queue.Flush(static_cast<int>(m_nDescriptor))) {
    case COutputQueue::EFlush::WouldBlock:
        SetInterest(m_bWantRead, true);
        // Only what the peer has not taken counts against the limit: bytes made within one
        // turn are shared in the arena until this flush.
        if (PendingOutput() > m_nMaxPending && m_eState == EState::Open && m_pOwner &&
            !m_bOverflow) {
            m_bOverflow = true;
            m_pOwner->OnDrop(*this, EDrop::SlowReader);
        }
        return;
    case COutputQueue::EFlush::Broken:
        // What is queued can never leave.
        m_bPeerClosed = true;
        if (m_eState == EState::Open && m_pOwner)
            m_pOwner->OnDrop(*this, EDrop::PeerClosed);
        break;
    case COutputQueue::EFlush::Done:
        break;
    }
    SetInterest(m_bWantRead, false);
    if (m_eState == EState::Draining)
        ShutdownWrite();
}

void CClientSocket::OnWritable()
{
    Flush();
}

void CClientSocket::OnReceive()
{
    if (m_eState == EState::Lingering || m_eState == EState::Draining) {
        // Input after closing is discarded; the peer's close ends the linger early.
        ReceiveBuffer& buffer = ThreadReceiveBuffer();
        const ssize_t n = ::recv(static_cast<int>(m_nDescriptor), buffer.data(), buffer.size(), 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            Finish();
        return;
    }
    if (m_eState != EState::Open || !m_pOwner)
        return;
    if (m_pOwner->IsPaused()) {
        m_pOwner->DeferRead(*this);
        return;
    }
    ReceiveBuffer& buffer = ThreadReceiveBuffer();
    const ssize_t n = ::recv(static_cast<int>(m_nDescriptor), buffer.data(), buffer.size(), 0);
    if (n > 0) {
        m_decoder.Feed(buffer.data(), n);
        m_pOwner->OnInput(*this);
        if (m_eState == EState::Open && !m_decoder.IsBufferEmpty() &&
            !m_timerIncomplete.isActive() && m_nIncompleteTimeoutMs > 0) {
            m_nMessagesAtIncomplete = m_decoder.MessageCount();
            m_timerIncomplete.start(m_nIncompleteTimeoutMs, this);
        }
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    // Orderly close or a broken connection (reset, keep-alive timeout).
    m_bPeerClosed = true;
    SetInterest(false, m_bWantWrite);
    m_pOwner->OnPeerClosed(*this);
}

void CClientSocket::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_timerSignIn.timerId()) {
        m_timerSignIn.stop();
        if (m_eState != EState::Open || !m_pOwner)
            return;
        // Input the server has not read yet, because it held message handling, may be the
        // sign-in: the server's own wait (a storm of sign-ins) does not count against the peer.
        if (HasUnreadInput()) {
            m_timerSignIn.start(kSignInRecheckMs, this);
            return;
        }
        m_pOwner->OnDrop(*this, EDrop::SignInTimeout);
        return;
    }
    if (pEvent->timerId() != m_timerIncomplete.timerId()) {
        QObject::timerEvent(pEvent);
        return;
    }
    m_timerIncomplete.stop();
    if (m_eState != EState::Open || !m_pOwner || m_decoder.IsBufferEmpty())
        return;
    if (m_decoder.MessageCount() != m_nMessagesAtIncomplete) {
        // Whole messages went through since; what is buffered now began later.
        m_nMessagesAtIncomplete = m_decoder.MessageCount();
        m_timerIncomplete.start(m_nIncompleteTimeoutMs, this);
        return;
    }
    m_pOwner->OnDrop(*this, EDrop::IncompleteTimeout);
}

bool CClientSocket::HasUnreadInput() const
{
    int nBytes = 0;
    return ::ioctl(static_cast<int>(m_nDescriptor), FIONREAD, &nBytes) == 0 && nBytes > 0;
}

void CClientSocket::SuspendReading()
{
    SetInterest(false, m_bWantWrite);
}

void CClientSocket::ResumeReading()
{
    if (m_eState != EState::Open || m_bPeerClosed)
        return;
    SetInterest(true, m_bWantWrite);
    OnReceive();
}

QByteArray CClientSocket::PeerAddress() const
{
    sockaddr_storage addr{};
    char text[INET6_ADDRSTRLEN] = {};
    if (!PeerName(m_nDescriptor, addr))
        return {};
    if (addr.ss_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&addr)->sin_addr, text,
                    sizeof text);
    else if (addr.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_addr, text,
                    sizeof text);
    return QByteArray(text);
}

int CClientSocket::PeerPort() const
{
    sockaddr_storage addr{};
    if (!PeerName(m_nDescriptor, addr))
        return 0;
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_port);
    return 0;
}

void CClientSocket::Close()
{
    if (m_eState != EState::Open)
        return;
    // Outlives the listener while it lingers; the closing holder reclaims it at the latest.
    if (m_pOwner) {
        m_pOwner->OnClosing(*this);
        setParent(m_pOwner->ClosingParent());
    }
    TakeBroadcasts();
    m_pOwner = nullptr;
    m_pRecord = nullptr;
    m_bDirty = false; // the listener's lists no longer hold it
    m_timerSignIn.stop();
    m_timerIncomplete.stop();
    m_decoder.Clear();
    m_queue.Detach();
    m_eState = EState::Draining;
    SetInterest(!m_bPeerClosed, m_bWantWrite);
    m_timerLinger.start(kLingerMs);
    Flush();
}

void CClientSocket::ShutdownWrite()
{
    m_eState = EState::Lingering;
    ::shutdown(static_cast<int>(m_nDescriptor), SHUT_WR);
    if (m_bPeerClosed)
        Finish();
}

void CClientSocket::Finish()
{
    if (m_eState == EState::Closed)
        return;
    m_eState = EState::Closed;
    m_timerLinger.stop();
    SetInterest(false, false);
    ::close(static_cast<int>(m_nDescriptor));
    deleteLater();
}
