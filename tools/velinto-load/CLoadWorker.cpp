/*
 * Drives a share of the run's connections from one thread around an epoll loop. Each turn reads
 * the shared phase, opens connections or fills the senders' buffers to suit, then waits for
 * events. Received bytes pass from the read buffer through message decoding to the payload check,
 * which updates the delivery counts. Senders on any worker add up those counts to work out their
 * window, so input on one worker wakes the others. The shared worker list is read without a lock
 * and must be complete before the first thread starts; the non-atomic results are to be read after
 * Join().
 */
#include "tools/velinto-load/CLoadWorker.h"

#include "service/CComDecoder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Marks the eventfd in the epoll data; connections carry their slot number there, which stays far
// below this value.
constexpr std::uint64_t kWakeTag = ~std::uint64_t(0);
constexpr int kReadBuffer = 256 * 1024;
constexpr int kMaxBurst = 64;             // payloads one sender adds in one loop turn
// Tested before a burst is added, so the buffer can pass this limit by one burst.
constexpr qsizetype kOutHigh = 64 * 1024; // a sender stops adding while this much waits
// A payload: '~', sender (4 hex), sequence number (8 hex), send time in ns (16 hex), filler.
constexpr int kStampSize = 1 + 4 + 8 + 16;

// Fills from the right with the lowest nDigits digits, padded with zeros: 0x2f in 4 digits gives
// "002f".
void PutHex(char* p, std::uint64_t n, int nDigits)
{
    static const char digits[] = "0123456789abcdef";
    for (int i = nDigits - 1; i >= 0; --i, n >>= 4)
        p[i] = digits[n & 0xF];
}

// Takes only the lower-case digits PutHex writes; on false, n holds the digits read so far.
bool GetHex(const char* p, int nDigits, std::uint64_t& n)
{
    n = 0;
    for (int i = 0; i < nDigits; ++i) {
        const char c = p[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0)
            return false;
        n = n << 4 | static_cast<std::uint64_t>(d);
    }
    return true;
}

} // namespace

std::int64_t LoadNowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// 7 gives "s00007". The fixed width keeps one name from being part of another, which the welcome
// check's contains() relies on: unpadded, "s1" would match inside "s10".
QByteArray SenderName(int n)
{
    return QByteArray("s") + QByteArray::number(n).rightJustified(5, '0');
}

void SLoadShared::Fail(const std::string& strDetail)
{
    ++m_nErrors;
    // The counter is atomic, but the text needs the lock; only the first failure's text is kept.
    const std::lock_guard lock(m_mutex);
    if (m_strErrorDetail.empty())
        m_strErrorDetail = strDetail;
}

// One counter is allocated even with no senders; the histogram's extra bucket takes latencies of 3
// s and more.
CLoadWorker::CLoadWorker(SLoadShared& shared, std::vector<int> vecConnections)
    : m_shared(shared), m_pDelivered(new SCounter[std::max(1, shared.m_opts.m_nSenders)]),
      m_vecHistogram(kHistogramBuckets + 1), m_vecReadBuffer(kReadBuffer)
{
    // Sized once and not resized later: the epoll tags and the pointer arithmetic in
    // UpdateInterest depend on stable slots.
    m_vecConnections.resize(vecConnections.size());
    for (std::size_t i = 0; i < vecConnections.size(); ++i) {
        m_vecConnections[i].m_nIndex = vecConnections[i];
        if (vecConnections[i] < shared.m_opts.m_nSenders)
            m_vecSenderSlots.push_back(i);
    }
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeTag;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev);
    m_payload.m_nType = COM_CHAT;
    m_strFiller = QByteArray(shared.m_opts.m_nPayload - kStampSize, '.');
}

// Does not join: Join() must have run first, since destroying a joinable std::thread terminates
// the process.
CLoadWorker::~CLoadWorker()
{
    for (SConnection& conn : m_vecConnections) {
        if (conn.m_fd >= 0)
            ::close(conn.m_fd);
    }
    ::close(m_wake);
    ::close(m_epoll);
}

void CLoadWorker::Start()
{
    m_thread = std::thread([this] { Run(); });
}

// Run ends only in phase Stop, so set that phase first or this blocks.
void CLoadWorker::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CLoadWorker::Wake()
{
    // The exchange lets one of several callers do the write, and skips the system call when the
    // worker is not waiting for window room.
    if (m_bSleeping.exchange(false)) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
}

std::uint64_t CLoadWorker::Delivered(int nSender) const
{
    return m_pDelivered[nSender].m_n.load(std::memory_order_relaxed);
}

// A sender has sent 10, this connection expects 8 next and skipped 2 earlier: 2 at the tail plus 2
// skipped make 4. A connection that never opened has an empty m_vecNext and adds nothing.
std::uint64_t CLoadWorker::Missing() const
{
    std::uint64_t nMissing = 0;
    for (const SConnection& conn : m_vecConnections) {
        for (std::size_t s = 0; s < conn.m_vecNext.size(); ++s) {
            if (static_cast<int>(s) == conn.m_nIndex)
                continue;
            const std::uint64_t nSent = m_shared.m_vecSent[s].load();
            if (nSent > conn.m_vecNext[s])
                nMissing += nSent - conn.m_vecNext[s];
        }
    }
    return nMissing + m_nSkipped;
}

void CLoadWorker::Run()
{
    std::vector<epoll_event> vecEvents(512);
    bool bSignedIn = false;
    for (;;) {
        const ELoadPhase ePhase = m_shared.m_ePhase.load();
        if (ePhase == ELoadPhase::Stop)
            return;
        if (ePhase == ELoadPhase::Connect)
            OpenMore();
        // The >= lets a worker that slept through the SignIn phase still sign in; the flag makes
        // it happen once.
        if (ePhase >= ELoadPhase::SignIn && !bSignedIn) {
            bSignedIn = true;
            for (const std::size_t nSlot : m_vecSenderSlots)
                SignIn(m_vecConnections[nSlot]);
        }
        bool bWaiting = false;
        if (ePhase == ELoadPhase::Send) {
            for (const std::size_t nSlot : m_vecSenderSlots) {
                SConnection& conn = m_vecConnections[nSlot];
                // The call stands left of || so that every open sender gets its turn; the other
                // order would skip the rest after the first one that waits.
                if (conn.m_fd >= 0)
                    bWaiting = SendPayloads(conn) || bWaiting;
            }
        }
        // Sleep until input arrives, or until a receiver signals window room.
        int nTimeoutMs = 20;
        if (bWaiting) {
            // Room that appears between the window check and this store wakes nobody; the 2 ms
            // timeout bounds that wait.
            m_bSleeping.store(true);
            nTimeoutMs = 2;
        }
        const int n =
            ::epoll_wait(m_epoll, vecEvents.data(), static_cast<int>(vecEvents.size()), nTimeoutMs);
        m_bSleeping.store(false);
        bool bDelivered = false;
        for (int i = 0; i < n; ++i) {
            const epoll_event& ev = vecEvents[i];
            if (ev.data.u64 == kWakeTag) {
                // Reading resets the eventfd's counter; epoll would otherwise report it ready
                // again at once.
                std::uint64_t v = 0;
                [[maybe_unused]] const ssize_t r = ::read(m_wake, &v, sizeof v);
                continue;
            }
            SConnection& conn = m_vecConnections[ev.data.u64];
            if (conn.m_fd < 0)
                continue;
            if (ev.events & EPOLLOUT)
                Write(conn);
            // Write may have lost the connection, so the descriptor is tested again. A failed
            // connect also arrives here, and recv then reports it.
            if (conn.m_fd >= 0 && (ev.events & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
                OnInput(conn);
                bDelivered = true;
            }
        }
        if (bDelivered) {
            m_shared.m_nLastInputNs.store(LoadNowNs(), std::memory_order_relaxed);
            for (CLoadWorker* pWorker : m_shared.m_vecWorkers)
                pWorker->Wake();
        }
    }
}

void CLoadWorker::OpenMore()
{
    // 256 over 4 workers gives each 64. If the division yields 0, a worker still opens one at a
    // time, or it would never connect.
    const int nWindow = std::max(1, m_shared.m_opts.m_nConnectWindow /
                                        static_cast<int>(m_shared.m_vecWorkers.size()));
    while (m_nOpening < nWindow && m_nNextToOpen < m_vecConnections.size()) {
        SConnection& conn = m_vecConnections[m_nNextToOpen];
        const std::size_t nSlot = m_nNextToOpen++;
        // A failed open is not retried: the position has already moved on.
        if (!Open(conn))
            continue;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = nSlot;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, conn.m_fd, &ev);
        ++m_nOpening;
    }
}

bool CLoadWorker::Open(SConnection& conn)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_shared.Fail(std::string("socket: ") + std::strerror(errno));
        return false;
    }
    // Without this, small sends could be held back and merged, which would add to the measured
    // latency.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_shared.m_opts.m_nPort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a non-blocking socket EINPROGRESS is the normal start; the outcome arrives through epoll.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 &&
        errno != EINPROGRESS) {
        m_shared.Fail(std::string("connect: ") + std::strerror(errno));
        ::close(fd);
        return false;
    }
    conn.m_fd = fd;
    conn.m_vecNext.assign(static_cast<std::size_t>(m_shared.m_opts.m_nSenders), 0);
    return true;
}

void CLoadWorker::OnInput(SConnection& conn)
{
    // Four reads at most, so one busy connection cannot hold up the rest; epoll is level-triggered
    // here and reports leftover input again next turn.
    for (int nReads = 0; nReads < 4; ++nReads) {
        const ssize_t n = ::recv(conn.m_fd, m_vecReadBuffer.data(), m_vecReadBuffer.size(), 0);
        if (n > 0) {
            Consume(conn, m_vecReadBuffer.data(), n);
            if (conn.m_fd < 0 || n < static_cast<ssize_t>(m_vecReadBuffer.size()))
                return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        Lose(conn, n == 0 ? "connection closed by the server" : "connection broken");
        return;
    }
}

void CLoadWorker::Consume(SConnection& conn, const char* pData, qsizetype nSize)
{
    if (!conn.m_pending.isEmpty()) {
        conn.m_pending.append(pData, nSize);
        pData = conn.m_pending.constData();
        nSize = conn.m_pending.size();
    }
    CComData msg;
    qsizetype nPos = 0;
    // OnMessage can lose the connection, which ends the loop even with bytes left.
    while (nPos < nSize && conn.m_fd >= 0) {
        qsizetype nUsed = 0;
        const CComDecoder::EResult r = CComDecoder::Decode(
            pData + nPos, nSize - nPos, CComDecoder::kDefaultMaxMessage, msg, nUsed);
        if (r == CComDecoder::EResult::NeedMore)
            break;
        if (r == CComDecoder::EResult::Violation) {
            Lose(conn, "the server sent a message that cannot be read");
            return;
        }
        nPos += nUsed;
        OnMessage(conn, msg);
    }
    if (conn.m_fd < 0)
        return;
    // 300 bytes holding two 120-byte messages leave nPos at 240 and 60 bytes to keep. A tail in
    // the read buffer must be copied, as the next recv overwrites it.
    if (pData == conn.m_pending.constData())
        conn.m_pending.remove(0, nPos);
    else
        conn.m_pending = QByteArray(pData + nPos, nSize - nPos);
}

void CLoadWorker::OnMessage(SConnection& conn, const CComData& msg)
{
    const bool bSender = conn.m_nIndex < m_shared.m_opts.m_nSenders;
    switch (msg.m_nType) {
    case COM_SIGNIN:
        // The first COM_SIGNIN counts as the greeting and frees a set-up slot for OpenMore; later
        // ones change nothing.
        if (!conn.m_bGreeted) {
            conn.m_bGreeted = true;
            --m_nOpening;
            ++m_shared.m_nGreeted;
        }
        return;
    case COM_CHAT:
        if (!msg.m_strText.isEmpty() && msg.m_strText[0] == '~') {
            OnPayload(conn, msg.m_strText);
            return;
        }
        if (bSender && conn.m_bSignedIn && !conn.m_bWelcomed && msg.m_nIcon == -1 &&
            msg.m_strText.contains(SenderName(conn.m_nIndex))) {
            conn.m_bWelcomed = true;
            ++m_shared.m_nWelcomed;
        }
        return;
    case COM_USER:
        // Only this thread writes the count, so a load and a store do without an atomic add.
        m_nListEntries.store(m_nListEntries.load(std::memory_order_relaxed) + 1,
                             std::memory_order_relaxed);
        return;
    case COM_SIGNOUT:
    case COM_CLOSED:
        Lose(conn, msg.m_nType == COM_SIGNOUT ? "screen name refused" : "closed by the server");
        return;
    default:
        return;
    }
}

void CLoadWorker::OnPayload(SConnection& conn, const QByteArray& strText)
{
    const char* p = strText.constData();
    std::uint64_t nSender = 0;
    std::uint64_t nSeq = 0;
    std::uint64_t nSentNs = 0;
    // The size test must come first: it keeps the fixed offsets and the memcmp inside the text.
    // The sender number is checked before it indexes m_vecNext.
    if (strText.size() != m_shared.m_opts.m_nPayload || !GetHex(p + 1, 4, nSender) ||
        !GetHex(p + 5, 8, nSeq) || !GetHex(p + 13, 16, nSentNs) ||
        nSender >= conn.m_vecNext.size() ||
        std::memcmp(p + kStampSize, m_strFiller.constData(), m_strFiller.size()) != 0) {
        m_shared.Fail("corrupt payload");
        return;
    }
    std::uint32_t& nNext = conn.m_vecNext[nSender];
    // Also catches a payload that turns up late, after a gap has jumped over it.
    if (nSeq < nNext) {
        ++m_nDuplicates;
        return;
    }
    if (nSeq > nNext) {
        // The payloads jumped over never come in order any more: they count as missing.
        ++m_nGaps;
        // Expecting 5 and getting 8 adds one gap and 3 skipped; 9 is expected next.
        m_nSkipped += nSeq - nNext;
    }
    nNext = static_cast<std::uint32_t>(nSeq + 1);
    std::atomic<std::uint64_t>& delivered = m_pDelivered[nSender].m_n;
    delivered.store(delivered.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    const std::int64_t nNow = LoadNowNs();
    m_nLastDeliveryNs = nNow;
    const std::int64_t nUs = (nNow - static_cast<std::int64_t>(nSentNs)) / 1000;
    m_nMaxLatencyUs = std::max(m_nMaxLatencyUs, nUs);
    // 12345 us falls in bucket 1234; 3 s or more goes to the last one, 300000.
    ++m_vecHistogram[static_cast<std::size_t>(
        std::clamp<std::int64_t>(nUs / kHistogramUs, 0, kHistogramBuckets))];
}

void CLoadWorker::SignIn(SConnection& conn)
{
    if (conn.m_fd < 0)
        return;
    conn.m_bSignedIn = true;
    CComData(COM_SIGNIN, SenderName(conn.m_nIndex), conn.m_nIndex % 10, {}).Serialize(conn.m_out);
    Write(conn);
}

bool CLoadWorker::SendPayloads(SConnection& conn)
{
    const int s = conn.m_nIndex;
    const std::uint64_t nReceivers = static_cast<std::uint64_t>(m_shared.m_opts.m_nClients - 1);
    if (nReceivers == 0)
        return false;
    // With 100 clients each payload has 99 receivers: 100 sent and 9405 delivered give 95 complete
    // on average, so 5 are in flight. The min below keeps the unsigned subtraction from wrapping.
    std::uint64_t nDelivered = 0;
    for (const CLoadWorker* pWorker : m_shared.m_vecWorkers)
        nDelivered += pWorker->Delivered(s);
    std::atomic<std::uint64_t>& sent = m_shared.m_vecSent[s];
    const std::uint64_t nSent = sent.load(std::memory_order_relaxed);
    const std::uint64_t nInFlight = nSent - std::min(nSent, nDelivered / nReceivers);
    const std::uint64_t nWindow = static_cast<std::uint64_t>(m_shared.m_opts.m_nWindow);
    if (nInFlight >= nWindow)
        return true;
    if (conn.m_out.size() >= kOutHigh)
        return false; // the socket's writable event resumes it
    // A window of 100 with 30 in flight leaves room for 70, cut to 64.
    const std::uint64_t nBurst = std::min<std::uint64_t>(nWindow - nInFlight, kMaxBurst);
    if (m_payload.m_strName != SenderName(s)) {
        m_payload.m_strName = SenderName(s);
        m_payload.m_nIcon = s % 10;
    }
    m_payload.m_strText.resize(m_shared.m_opts.m_nPayload);
    char* p = m_payload.m_strText.data();
    p[0] = '~';
    PutHex(p + 1, static_cast<std::uint64_t>(s), 4);
    std::memcpy(p + kStampSize, m_strFiller.constData(), m_strFiller.size());
    // Only the number and the time differ within a burst; each payload is stamped just before it
    // is serialized.
    for (std::uint64_t i = 0; i < nBurst; ++i) {
        PutHex(p + 5, nSent + i, 8);
        PutHex(p + 13, static_cast<std::uint64_t>(LoadNowNs()), 16);
        m_payload.Serialize(conn.m_out);
    }
    // Queued payloads count as sent even before the socket takes them, so Missing() includes them
    // if the connection is lost.
    sent.store(nSent + nBurst, std::memory_order_relaxed);
    Write(conn);
    return false;
}

// Sends until m_out is empty or the socket is full; a partial send removes just the bytes taken.
// It can end in Lose, so callers must test m_fd before using the connection again.
void CLoadWorker::Write(SConnection& conn)
{
    while (!conn.m_out.isEmpty()) {
        const ssize_t n =
            ::send(conn.m_fd, conn.m_out.constData(), conn.m_out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            conn.m_out.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        Lose(conn, "connection broken while sending");
        return;
    }
    UpdateInterest(conn);
}

void CLoadWorker::UpdateInterest(SConnection& conn)
{
    // EPOLLOUT is asked for only while bytes wait: a writable socket would otherwise end every
    // epoll_wait at once.
    const bool bWant = !conn.m_out.isEmpty();
    if (bWant == conn.m_bWantWrite)
        return;
    conn.m_bWantWrite = bWant;
    epoll_event ev{};
    ev.events = EPOLLIN | (bWant ? EPOLLOUT : 0u);
    ev.data.u64 = static_cast<std::uint64_t>(&conn - m_vecConnections.data());
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, conn.m_fd, &ev);
}

// Needs an open descriptor. The -1 then marks the slot as dead for the later steps; it is not
// reopened.
void CLoadWorker::Lose(SConnection& conn, const char* pszWhy)
{
    m_shared.Fail(std::string("connection ") + std::to_string(conn.m_nIndex) + ": " + pszWhy);
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, conn.m_fd, nullptr);
    ::close(conn.m_fd);
    conn.m_fd = -1;
    // A connection lost before its greeting still holds a set-up slot, which OpenMore needs back.
    if (!conn.m_bGreeted)
        --m_nOpening;
}
