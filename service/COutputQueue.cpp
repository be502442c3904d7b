#include "service/COutputQueue.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>

namespace {

// The turn arena keeps this much storage between turns; one per listener.
constexpr qsizetype kArenaKeep = 256 * 1024;
constexpr int kMaxIov = 64;

} // namespace

CTurnArena::SSpan CTurnArena::Append(const CComData& data)
{
    const qsizetype nOffset = m_buf.size();
    data.Serialize(m_buf);
    m_vecEnds.push_back(m_buf.size());
    return {nOffset, m_buf.size() - nOffset};
}

bool CTurnArena::AddBroadcast(SSpan span, COutputQueue* pExcept)
{
    if (pExcept)
        pExcept->m_nSenderTurn = m_nTurn;
    if (!m_vecRuns.empty() &&
        m_vecRuns.back().m_span.m_nOffset + m_vecRuns.back().m_span.m_nSize == span.m_nOffset)
        m_vecRuns.back().m_span.m_nSize += span.m_nSize;
    else
        m_vecRuns.push_back({span, m_vecBroadcasts.size()});
    m_vecBroadcasts.push_back({span, pExcept});
    return m_vecBroadcasts.size() == 1;
}

bool CTurnArena::IsMessageEnd(qsizetype nOffset) const
{
    return nOffset == 0 || std::binary_search(m_vecEnds.begin(), m_vecEnds.end(), nOffset);
}

void CTurnArena::Reset()
{
    if (m_buf.capacity() > kArenaKeep)
        m_buf = QByteArray();
    else
        m_buf.resize(0);
    m_vecEnds.clear();
    m_vecBroadcasts.clear();
    m_vecRuns.clear();
    ++m_nTurn;
}

COutputQueue::COutputQueue(const CTurnArena* pArena) : m_pArena(pArena)
{
    if (m_pArena) {
        m_nTurn = m_pArena->Turn();
        m_nSeen = m_pArena->Broadcasts().size();
    }
}

void COutputQueue::CatchUp(bool bTake)
{
    if (!m_pArena)
        return;
    const std::vector<CTurnArena::SBroadcast>& vecAll = m_pArena->Broadcasts();
    if (m_nTurn != m_pArena->Turn()) {
        m_nTurn = m_pArena->Turn();
        m_nSeen = 0;
    }
    if (bTake && m_nSenderTurn == m_nTurn) {
        // This connection sent some of the lines: take the others one by one (Queue joins
        // those that lie back to back).
        for (std::size_t i = m_nSeen; i < vecAll.size(); ++i) {
            if (vecAll[i].m_pExcept != this)
                Queue(vecAll[i].m_span);
        }
    } else if (bTake && m_nSeen < vecAll.size()) {
        // Every line is for it: whole runs, the first from where it stopped last time.
        const std::vector<CTurnArena::SRun>& vecRuns = m_pArena->Runs();
        auto it = std::upper_bound(
            vecRuns.begin(), vecRuns.end(), m_nSeen,
            [](std::size_t n, const CTurnArena::SRun& run) { return n < run.m_nFirst; });
        --it; // the run holding the first line not taken; the first run starts at line 0
        const qsizetype nFrom = vecAll[m_nSeen].m_span.m_nOffset;
        Queue({nFrom, it->m_span.m_nOffset + it->m_span.m_nSize - nFrom});
        for (++it; it != vecRuns.end(); ++it)
            Queue(it->m_span);
    }
    m_nSeen = vecAll.size();
}

void COutputQueue::Queue(CTurnArena::SSpan span)
{
    if (span.m_nSize <= 0 || !m_pArena)
        return;
    m_nSpanBytes += span.m_nSize;
    m_nQueued += span.m_nSize;
    if (!m_vecSpans.empty()) {
        CTurnArena::SSpan& last = m_vecSpans.back();
        if (last.m_nOffset + last.m_nSize == span.m_nOffset) {
            last.m_nSize += span.m_nSize;
            return;
        }
    }
    m_vecSpans.push_back(span);
}

COutputQueue::EFlush COutputQueue::Flush(int nDescriptor)
{
    while (Pending() > 0) {
        std::array<iovec, kMaxIov> iov{};
        int nIov = 0;
        if (m_backlog.size() > m_nBacklogOffset) {
            iov[nIov++] = {const_cast<char*>(m_backlog.constData()) + m_nBacklogOffset,
                           static_cast<size_t>(m_backlog.size() - m_nBacklogOffset)};
        }
        for (const CTurnArena::SSpan& span : m_vecSpans) {
            if (nIov == kMaxIov)
                break;
            iov[nIov++] = {const_cast<char*>(m_pArena->Data()) + span.m_nOffset,
                           static_cast<size_t>(span.m_nSize)};
        }
        msghdr msg{};
        msg.msg_iov = iov.data();
        msg.msg_iovlen = static_cast<size_t>(nIov);
        const ssize_t nSent = ::sendmsg(nDescriptor, &msg, MSG_NOSIGNAL);
        if (nSent < 0 && errno == EINTR)
            continue;
        if (nSent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            SpillSpans();
            return EFlush::WouldBlock;
        }
        if (nSent < 0) {
            Clear();
            return EFlush::Broken;
        }
        m_nSent += nSent;
        ForgetSentEnds();
        // Consume what the kernel took: the backlog first, then whole or partial spans.
        qsizetype nLeft = nSent;
        const qsizetype nFromBacklog = std::min(nLeft, m_backlog.size() - m_nBacklogOffset);
        m_nBacklogOffset += nFromBacklog;
        nLeft -= nFromBacklog;
        std::size_t nDone = 0;
        while (nLeft > 0 && nDone < m_vecSpans.size()) {
            CTurnArena::SSpan& span = m_vecSpans[nDone];
            const qsizetype nTake = std::min(nLeft, span.m_nSize);
            span.m_nOffset += nTake;
            span.m_nSize -= nTake;
            m_nSpanBytes -= nTake;
            nLeft -= nTake;
            if (span.m_nSize == 0)
                ++nDone;
        }
        m_vecSpans.erase(m_vecSpans.begin(), m_vecSpans.begin() + static_cast<qsizetype>(nDone));
        TrimBacklog();
    }
    // Everything queued has left, and what is queued is always whole messages.
    m_nPassedEnd = m_nSent;
    return EFlush::Done;
}

void COutputQueue::Detach()
{
    SpillSpans();
    m_pArena = nullptr;
}

void COutputQueue::Clear()
{
    m_backlog = QByteArray();
    m_nBacklogOffset = 0;
    m_vecSpans.clear();
    m_nSpanBytes = 0;
    m_vecEnds.clear();
    m_nEndsHead = 0;
    m_nQueued = m_nSent;
    m_nPassedEnd = m_nSent;
}

void COutputQueue::CutAtMessageBoundary()
{
    if (m_pArena)
        SpillSpans();
    // Every queued byte lies before some end, so unless the kernel stopped right at a boundary
    // the first end not yet passed closes the message it is in the middle of.
    const bool bInMessage = m_nSent != m_nPassedEnd && m_nEndsHead < m_vecEnds.size();
    const qint64 nKeep = bInMessage ? m_vecEnds[m_nEndsHead] - m_nSent : 0;
    const qint64 nEnd = m_nSent + nKeep;
    // A copy of the little that stays, so the dropped bytes' storage goes at once.
    m_backlog = QByteArray(m_backlog.constData() + m_nBacklogOffset, static_cast<qsizetype>(nKeep));
    m_nBacklogOffset = 0;
    m_vecEnds.clear();
    m_nEndsHead = 0;
    if (nKeep > 0)
        m_vecEnds.push_back(nEnd);
    m_nQueued = nEnd;
}

void COutputQueue::ForgetSentEnds()
{
    while (m_nEndsHead < m_vecEnds.size() && m_vecEnds[m_nEndsHead] <= m_nSent)
        m_nPassedEnd = m_vecEnds[m_nEndsHead++];
    if (m_nEndsHead == m_vecEnds.size()) {
        m_vecEnds.clear();
        m_nEndsHead = 0;
    } else if (m_nEndsHead > 1024 && 2 * m_nEndsHead > m_vecEnds.size()) {
        m_vecEnds.erase(m_vecEnds.begin(),
                        m_vecEnds.begin() + static_cast<std::ptrdiff_t>(m_nEndsHead));
        m_nEndsHead = 0;
    }
}

void COutputQueue::SpillSpans()
{
    if (m_vecSpans.empty())
        return;
    // Compact the backlog before it grows.
    if (m_nBacklogOffset > 0) {
        m_backlog.remove(0, m_nBacklogOffset);
        m_nBacklogOffset = 0;
    }
    // The arena's message ends inside the spans become the backlog's, in stream offsets.
    const std::vector<qsizetype>& vecArenaEnds = m_pArena->MessageEnds();
    qint64 nStream = m_nQueued - m_nSpanBytes;
    if (m_backlog.isEmpty() && m_pArena->IsMessageEnd(m_vecSpans.front().m_nOffset))
        m_nPassedEnd = nStream; // the kernel stopped right between two messages
    for (const CTurnArena::SSpan& span : m_vecSpans) {
        m_backlog.append(m_pArena->Data() + span.m_nOffset, span.m_nSize);
        const qsizetype nSpanEnd = span.m_nOffset + span.m_nSize;
        for (auto it = std::upper_bound(vecArenaEnds.begin(), vecArenaEnds.end(), span.m_nOffset);
             it != vecArenaEnds.end() && *it <= nSpanEnd; ++it)
            m_vecEnds.push_back(nStream + (*it - span.m_nOffset));
        nStream += span.m_nSize;
    }
    m_vecSpans.clear();
    m_nSpanBytes = 0;
}

void COutputQueue::TrimBacklog()
{
    if (m_nBacklogOffset < m_backlog.size())
        return;
    // An idle connection holds no output buffer: thousands of them would otherwise each keep
    // what their largest burst needed.
    m_backlog = QByteArray();
    m_nBacklogOffset = 0;
}
