#include "service/CTurnScheduler.h"

#include "service/CClientSocket.h"

#include <QDeadlineTimer>

#include <algorithm>

CTurnScheduler::CTurnScheduler(DropHandler fnDrop, ReadHandler fnRead, QObject* pParent)
    : QObject(pParent), m_fnDrop(std::move(fnDrop)), m_fnRead(std::move(fnRead))
{
    m_timerPause.setSingleShot(true);
    connect(&m_timerPause, &QTimer::timeout, this, &CTurnScheduler::OnPauseElapsed);
}

CTurnScheduler::~CTurnScheduler() = default;

CTurnArena::SSpan CTurnScheduler::Encode(const CComData& msg)
{
    PostFlush(); // the arena is reset by the flush, whoever the message reaches
    return m_arena.Append(msg);
}

void CTurnScheduler::MarkDirty(CClientSocket* pSocket)
{
    m_vecDirty.push_back(pSocket);
    PostFlush();
}

void CTurnScheduler::PostFlush()
{
    if (!m_bFlushPosted) {
        m_bFlushPosted = true;
        QMetaObject::invokeMethod(this, &CTurnScheduler::FlushAll, Qt::QueuedConnection);
    }
}

void CTurnScheduler::FlushAll()
{
    m_bFlushPosted = false;
    std::vector<CClientSocket*> vecDirty;
    vecDirty.swap(m_vecDirty);
    for (CClientSocket* pSocket : vecDirty) {
        if (pSocket)
            pSocket->FlushTurn();
    }
    // Nothing refers to the turn's bytes any more.
    m_arena.Reset();
    // Keep the vector's storage for the next turn.
    vecDirty.clear();
    if (m_vecDirty.empty())
        m_vecDirty.swap(vecDirty);
}

void CTurnScheduler::ScheduleDrop(CClientSocket* pSocket, EDrop eReason)
{
    m_vecDrops.emplace_back(pSocket, eReason);
    if (!m_bDropsPosted) {
        m_bDropsPosted = true;
        QMetaObject::invokeMethod(this, &CTurnScheduler::ProcessDrops, Qt::QueuedConnection);
    }
}

void CTurnScheduler::ProcessDrops()
{
    m_bDropsPosted = false;
    // Drops can cause more drops (a leave notice overflowing another slow reader).
    while (!m_vecDrops.empty()) {
        const auto [pSocket, eReason] = m_vecDrops.front();
        m_vecDrops.erase(m_vecDrops.begin());
        if (pSocket)
            m_fnDrop(pSocket, eReason);
    }
}

void CTurnScheduler::Forget(CClientSocket* pSocket)
{
    std::replace(m_vecDirty.begin(), m_vecDirty.end(), pSocket,
                 static_cast<CClientSocket*>(nullptr));
    for (auto& drop : m_vecDrops) {
        if (drop.first == pSocket)
            drop.first = nullptr;
    }
    std::erase(m_queueDeferred, pSocket);
    if (m_pResume == pSocket)
        m_pResume = nullptr;
}

void CTurnScheduler::Pause(std::function<void()> action)
{
    m_queueAfterPause.push_back(std::move(action));
    if (m_bPaused)
        return;
    m_bPaused = true;
    // New connections are still accepted and greeted; only their input waits. The pause runs
    // while what came before it leaves: a large user list drains during the next pause
    // instead of before it.
    m_timerPause.start(kPauseMs);
    FlushAll();
}

void CTurnScheduler::DeferRead(CClientSocket* pSocket)
{
    pSocket->SuspendReading();
    if (std::find(m_queueDeferred.begin(), m_queueDeferred.end(), pSocket) == m_queueDeferred.end())
        m_queueDeferred.push_back(pSocket);
}

void CTurnScheduler::Stop()
{
    m_timerPause.stop();
}

bool CTurnScheduler::WaitForDrain()
{
    // Every sign-in's user lists add to every connection's backlog; a storm of sign-ins would
    // push readers past their limit. A backlog that stops shrinking (readers that stopped)
    // holds nothing up for long.
    const qsizetype nPending = m_fnBacklog ? m_fnBacklog() : 0;
    if (nPending > kMaxPendingToGoOn) {
        const qint64 nNow = QDeadlineTimer::current().deadline();
        if (m_nLeastPending < 0 || nPending < m_nLeastPending) {
            m_nLeastPending = nPending;
            m_nLastDrainMs = nNow;
        }
        if (nNow - m_nLastDrainMs < kDrainStallMs)
            return true;
    }
    m_nLeastPending = -1;
    return false;
}

void CTurnScheduler::OnPauseElapsed()
{
    if (WaitForDrain()) {
        m_timerPause.start(kDrainCheckMs);
        return;
    }
    std::function<void()> action = std::move(m_queueAfterPause.front());
    m_queueAfterPause.pop_front();
    action();
    if (!m_queueAfterPause.empty()) {
        m_timerPause.start(kPauseMs);
        FlushAll();
        return;
    }
    m_bPaused = false;
    ResumeInput();
}

void CTurnScheduler::ResumeInput()
{
    if (CClientSocket* pSocket = std::exchange(m_pResume, nullptr))
        m_fnRead(pSocket);
    while (!m_bPaused && !m_queueDeferred.empty()) {
        CClientSocket* pSocket = m_queueDeferred.front();
        m_queueDeferred.pop_front();
        pSocket->ResumeReading();
    }
}
