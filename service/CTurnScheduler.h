#pragma once

#include "service/COutputQueue.h"
#include "service/IConnectionOwner.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class CClientSocket;

// The listener's work between event-loop turns: the turn's output arena and the connections
// holding bytes of it (flushed once per turn), the drops that wait for the end of the current
// handler, and the pause of message handling with the input held back meanwhile. These are
// the only places that keep raw connection pointers beside the registry; Forget clears a
// closing connection from all of them.
class CTurnScheduler : public QObject
{
    Q_OBJECT
public:
    using DropHandler = std::function<void(CClientSocket*, EDrop)>;
    using ReadHandler = std::function<void(CClientSocket*)>;

    static constexpr int kPauseMs = 10;
    // A pause's next step waits while more than this is queued for all connections together
    // and the queues still shrink (checked every few ms, given up after a stall).
    static constexpr qsizetype kMaxPendingToGoOn = 64 * 1024 * 1024;
    static constexpr int kDrainCheckMs = 2;
    static constexpr qint64 kDrainStallMs = 200;

    // fnDrop removes a connection (called from the event loop, never inside a handler);
    // fnRead handles input a connection had already buffered when a pause began.
    CTurnScheduler(DropHandler fnDrop, ReadHandler fnRead, QObject* pParent = nullptr);
    ~CTurnScheduler() override;

    CTurnArena* Arena() { return &m_arena; }
    // Encodes a message once into the turn's arena, for any number of connections.
    CTurnArena::SSpan Encode(const CComData& msg);
    // The connection holds arena bytes: it is flushed before the arena is reset.
    void MarkDirty(CClientSocket* pSocket);
    // Writes every dirty connection's queued output now and resets the arena.
    void FlushAll();

    void ScheduleDrop(CClientSocket* pSocket, EDrop eReason);
    // The connection is closing: no list keeps it.
    void Forget(CClientSocket* pSocket);

    // Holds message handling for kPauseMs, then runs `action`; output keeps flowing
    // meanwhile. Actions queued during a pause each get a pause of their own, in order.
    void Pause(std::function<void()> action);
    bool IsPaused() const { return m_bPaused; }
    // Input that arrives during the pause waits: the connection is read again afterwards.
    void DeferRead(CClientSocket* pSocket);
    // The connection still has whole messages buffered; they are handled first after it.
    void ResumeLater(CClientSocket* pSocket) { m_pResume = pSocket; }
    // Ends any pause without running what waits (the listener is going).
    void Stop();
    // Tells how much output waits for all connections together.
    void SetBacklogProbe(std::function<qsizetype()> fnBacklog)
    {
        m_fnBacklog = std::move(fnBacklog);
    }

private:
    void PostFlush();
    void ProcessDrops();
    void OnPauseElapsed();
    void ResumeInput();
    // True while the next step should wait for earlier output to drain.
    bool WaitForDrain();

    DropHandler m_fnDrop;
    ReadHandler m_fnRead;

    CTurnArena m_arena;
    std::vector<CClientSocket*> m_vecDirty;
    bool m_bFlushPosted = false;
    std::vector<std::pair<CClientSocket*, EDrop>> m_vecDrops;
    bool m_bDropsPosted = false;

    bool m_bPaused = false;
    QTimer m_timerPause;
    std::deque<std::function<void()>> m_queueAfterPause;
    CClientSocket* m_pResume = nullptr;
    std::deque<CClientSocket*> m_queueDeferred;
    std::function<qsizetype()> m_fnBacklog;
    qsizetype m_nLeastPending = -1; // smallest total seen while a step waits for the drain
    qint64 m_nLastDrainMs = 0;      // when that total last shrank
};
