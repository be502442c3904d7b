#pragma once

#include "service/CComDecoder.h"
#include "service/COutputQueue.h"
#include "service/CSocketPoller.h"
#include "service/SServiceLimits.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QObject>
#include <QTimer>

class CClientRecord;
class IConnectionOwner;

// The server's end of one accepted connection: a non-blocking socket, the decoder of what the
// peer sends, and the queue of what is waiting to go out. Sends never block; the listener
// flushes every connection's queue once per event-loop turn. Closing is graceful: queued
// output leaves, then the write side is shut and the socket lingers briefly so the peer reads
// everything before the connection goes away; the object then deletes itself.
class CClientSocket : public QObject, private CSocketPoller::IHandler
{
    Q_OBJECT
public:
    CClientSocket(IConnectionOwner* pOwner, CTurnArena* pArena, qintptr nDescriptor,
                  const SServiceLimits& limits);
    ~CClientSocket() override;

    // Queues one message for sending, or bytes already encoded into the listener's arena.
    void SendData(const CComData& data);
    void SendSpan(CTurnArena::SSpan span);
    // Writes as much queued output as the socket takes now.
    void Flush();
    // The listener's flush at the end of a turn: the connection may be listed again after it.
    void FlushTurn();
    // The turn has messages for every connection (listed in the arena): be flushed at its end.
    void ExpectBroadcasts();
    // The queue, as the arena's broadcasts name the connection they skip.
    COutputQueue& Output() { return m_queue; }
    // Drops queued output that has not started to leave (a peer too slow to take it); a
    // message partly sent is finished, so the peer never gets a cut one.
    void DiscardOutput();

    CComDecoder& Decoder() { return m_decoder; }
    bool IsBufferEmpty() const { return m_decoder.IsBufferEmpty(); }
    bool IsOpen() const { return m_eState == EState::Open; }
    // False when the descriptor could not be made non-blocking: such a connection is refused.
    bool IsUsable() const { return m_bUsable; }
    qsizetype PendingOutput() const { return m_queue.Pending(); }
    qintptr Descriptor() const { return m_nDescriptor; }

    // Peer address and port as the socket reports them; empty and 0 when unknown.
    QByteArray PeerAddress() const;
    int PeerPort() const;

    // Stops input notifications while the listener pauses, and resumes them (reading at once).
    void SuspendReading();
    void ResumeReading();

    // The connection has signed in: its sign-in time limit no longer applies.
    void SignedIn() { m_timerSignIn.stop(); }

    // Detaches from the listener and closes gracefully; the object deletes itself later.
    void Close();

    // The registry entry that owns this connection, while one does.
    CClientRecord* Record() const { return m_pRecord; }

    static constexpr int kLingerMs = 2000;
    // How soon a connection whose sign-in time ran out while its input waited unread is looked
    // at again.
    static constexpr int kSignInRecheckMs = 1000;
    // How long sent data may stay unacknowledged before the connection counts as broken.
    static constexpr int kUserTimeoutMs = 120 * 1000;

private:
    friend class CClientRecord; // sets and clears m_pRecord with its own lifetime

    enum class EState
    {
        Open,
        Draining,
        Lingering,
        Closed
    };

    void OnReceive();
    // Bytes wait in the socket that this side has not read.
    bool HasUnreadInput() const;
    void timerEvent(QTimerEvent* pEvent) override;
    void AfterQueued();
    void TakeBroadcasts();
    void OnReadable() override { OnReceive(); }
    void OnWritable() override;
    // Tells the poller which readiness this connection waits for now.
    void SetInterest(bool bRead, bool bWrite);
    void ShutdownWrite();
    void Finish();

    IConnectionOwner* m_pOwner; // null once closing
    CClientRecord* m_pRecord = nullptr;
    qintptr m_nDescriptor;
    SocketPollerPtr m_pPoller;
    bool m_bWantRead = false;
    bool m_bWantWrite = false;
    bool m_bWatched = false; // in the poller's set
    CTurnArena* m_pArena;
    CComDecoder m_decoder;
    COutputQueue m_queue;
    qsizetype m_nMaxPending;
    bool m_bDirty = false; // listed for the listener's next flush
    EState m_eState = EState::Open;
    bool m_bUsable = false;
    bool m_bPeerClosed = false;
    bool m_bOverflow = false;
    QTimer m_timerLinger;
    // Time limits on what a peer leaves unfinished: the sign-in, and a message begun.
    QBasicTimer m_timerSignIn;
    QBasicTimer m_timerIncomplete;
    int m_nIncompleteTimeoutMs;
    quint64 m_nMessagesAtIncomplete = 0; // decoder's message count when the timer started
};
