#pragma once

#include "service/CComData.h"

#include <QByteArray>

#include <vector>

// Bytes made during one event-loop turn, stored once: a message sent to many connections is
// encoded once here and every connection's queue refers to it.
class CTurnArena
{
public:
    struct SSpan
    {
        qsizetype m_nOffset = 0;
        qsizetype m_nSize = 0;
    };

    SSpan Append(const CComData& data);
    const char* Data() const { return m_buf.constData(); }
    // Forgets the turn's bytes; no queue may still refer to them.
    void Reset();

private:
    QByteArray m_buf;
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

    explicit COutputQueue(const CTurnArena* pArena) : m_pArena(pArena) {}

    void Queue(CTurnArena::SSpan span);
    EFlush Flush(int nDescriptor);
    // Moves the spans into the backlog and stops using the arena (a connection leaving its
    // listener).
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

    const CTurnArena* m_pArena;
    QByteArray m_backlog;
    qsizetype m_nBacklogOffset = 0;
    std::vector<CTurnArena::SSpan> m_vecSpans;
    qsizetype m_nSpanBytes = 0;
    // Stream offsets (bytes ever queued) where queued runs of whole messages end, from
    // m_nEndsHead on the ones not yet sent; m_nPassedEnd is the last one sent, m_nSent how
    // much the kernel has taken.
    std::vector<qint64> m_vecEnds;
    std::size_t m_nEndsHead = 0;
    qint64 m_nPassedEnd = 0;
    qint64 m_nQueued = 0;
    qint64 m_nSent = 0;
};
