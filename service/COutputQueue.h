#pragma once

#include "service/CComData.h"

#include <QByteArray>

#include <vector>

class COutputQueue;

// Bytes made during one event-loop turn, stored once: a message sent to many connections is
// encoded once here and every connection's queue refers to it. Messages for every connection
// are only listed here; each queue takes them when it next queues or flushes, so a turn of
// many chat lines costs each connection one pass over a short list instead of one call per
// line.
class CTurnArena
{
public:
    struct SSpan
    {
        qsizetype m_nOffset = 0;
        qsizetype m_nSize = 0;
    };
    struct SBroadcast
    {
        SSpan m_span;
        const COutputQueue* m_pExcept; // the sender, which does not get its own line back
    };
    // Consecutive broadcasts that lie back to back in the arena, from the m_nFirst'th on.
    struct SRun
    {
        SSpan m_span;
        std::size_t m_nFirst;
    };

    SSpan Append(const CComData& data);
    const char* Data() const { return m_buf.constData(); }
    // Lists a span for every queue using the arena except pExcept; true when it is the turn's
    // first, so the caller knows to have every connection flushed at the turn's end.
    bool AddBroadcast(SSpan span, COutputQueue* pExcept);
    const std::vector<SBroadcast>& Broadcasts() const { return m_vecBroadcasts; }
    const std::vector<SRun>& Runs() const { return m_vecRuns; }
    // Counts resets, so a queue knows its place in the list is from an earlier turn.
    quint64 Turn() const { return m_nTurn; }
    // True when a message of this turn ends at nOffset (or it is the arena's start).
    bool IsMessageEnd(qsizetype nOffset) const;
    // The ends of this turn's messages, in order.
    const std::vector<qsizetype>& MessageEnds() const { return m_vecEnds; }
    // Forgets the turn's bytes; no queue may still refer to them.
    void Reset();

private:
    QByteArray m_buf;
    std::vector<qsizetype> m_vecEnds;
    std::vector<SBroadcast> m_vecBroadcasts;
    std::vector<SRun> m_vecRuns;
    quint64 m_nTurn = 0;
};

// What one connection has yet to send: spans of the current turn's arena, behind a backlog of
// bytes from earlier turns that the socket did not take. A flush hands everything to the kernel
// in one vectored send and copies only what the kernel refused into the backlog, so no span
// outlives the turn.
class COutputQueue
{
public:
    enum class EFlush
    {
        Done,
        WouldBlock,
        Broken
    };

    explicit COutputQueue(const CTurnArena* pArena);

    // Takes the arena's broadcasts listed since the last call (drops them when bTake is false,
    // for a connection that no longer gets output); they go before anything queued after.
    void CatchUp(bool bTake);
    void Queue(CTurnArena::SSpan span);
    EFlush Flush(int nDescriptor);
    // Moves the spans into the backlog and stops using the arena (a connection leaving its
    // listener); broadcasts not caught up by then are not taken.
    void Detach();
    void Clear();
    // Drops what has not started to leave; the rest of a message partly sent stays, so the
    // peer's stream can end at a message boundary.
    void CutAtMessageBoundary();

    qsizetype Pending() const { return m_backlog.size() - m_nBacklogOffset + m_nSpanBytes; }
    bool HasSpans() const { return !m_vecSpans.empty(); }

private:
    void SpillSpans();
    void TrimBacklog();
    void ForgetSentEnds();

    friend class CTurnArena; // marks the turns in which this queue's connection sent a line

    const CTurnArena* m_pArena;
    quint64 m_nSenderTurn = ~quint64(0); // the last turn with a broadcast this queue skips
    quint64 m_nTurn = 0;                 // the arena turn m_nSeen belongs to
    std::size_t m_nSeen = 0;             // broadcasts of that turn already taken
    QByteArray m_backlog;
    qsizetype m_nBacklogOffset = 0;
    std::vector<CTurnArena::SSpan> m_vecSpans;
    qsizetype m_nSpanBytes = 0;
    // Stream offsets (bytes ever queued) where the backlog's messages end, from m_nEndsHead on
    // the ones not yet sent; m_nPassedEnd is the last one sent, m_nSent how much the kernel
    // has taken. Spans need none: the arena knows where its messages end, and they are
    // copied here only when spans move into the backlog.
    std::vector<qint64> m_vecEnds;
    std::size_t m_nEndsHead = 0;
    qint64 m_nPassedEnd = 0;
    qint64 m_nQueued = 0;
    qint64 m_nSent = 0;
};
