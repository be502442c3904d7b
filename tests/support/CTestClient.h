#pragma once

#include "service/CComData.h"
#include "tests/support/Pump.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <optional>
#include <ostream>

// A chat peer for tests: a plain non-blocking TCP socket to 127.0.0.1 with its own decoder.
// The server under test runs in the same thread, so every wait pumps the Qt event loop and
// reads every live client that has reading turned on (a client that stops reading is how a
// slow peer is made). Every wait is bounded by a deadline.
class CTestClient
{
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    // Connects to 127.0.0.1:nPort, or [::1]:nPort with bIPv6. A positive nReceiveBuffer
    // shrinks SO_RCVBUF before the connection is made.
    explicit CTestClient(quint16 nPort, int nReceiveBuffer = 0, bool bIPv6 = false);
    ~CTestClient();
    CTestClient(const CTestClient&) = delete;
    CTestClient& operator=(const CTestClient&) = delete;

    bool IsConnected() const { return m_fd >= 0 && m_bConnected; }
    int Descriptor() const { return m_fd; }
    quint16 LocalPort() const;

    void Send(const CComData& msg) { SendRaw(msg.Encode()); }
    // Writes the bytes as they are, pumping the event loop while the socket is full. A send
    // error (the server closed on us) is remembered and ends the write quietly.
    void SendRaw(const QByteArray& bytes);
    bool SendFailed() const { return m_bSendFailed; }

    // The next whole message, or nothing when none came before the deadline or the stream ended.
    std::optional<CComData> Next(int nTimeoutMs = kDefaultTimeoutMs);
    // The wire bytes of the message Next returned last.
    const QByteArray& LastRaw() const { return m_lastRaw; }
    // Messages decoded but not taken yet.
    qsizetype Queued() const { return static_cast<qsizetype>(m_queue.size()); }

    // Waits until the server has closed the stream (end of file or reset). True only if it
    // closed and no message is left untaken.
    bool WaitClosed(int nTimeoutMs = kDefaultTimeoutMs);
    bool AtEnd() const { return m_bEof; }
    // Bytes of a message that has not arrived whole.
    bool HasPartialMessage() const { return m_nInOffset != m_in.size(); }

    // Stops or resumes reading from the socket (the kernel buffers fill, then the server's queue).
    void SetReading(bool bReading) { m_bReading = bReading; }
    // Sends FIN only; the client can still read.
    void ShutdownWrite();
    // Closes the socket; bAbort makes the close a reset (SO_LINGER 0).
    void Close(bool bAbort = false);

private:
    void ReadAvailable();
    void DecodeBuffered();
    friend void PumpEvents(int nWaitMs);

    int m_fd = -1;
    bool m_bConnected = false;
    bool m_bReading = true;
    bool m_bEof = false;
    bool m_bSendFailed = false;
    bool m_bProtocolError = false;
    QByteArray m_in;
    qsizetype m_nInOffset = 0;
    struct SReceived
    {
        CComData m_msg;
        QByteArray m_raw;
    };
    std::deque<SReceived> m_queue;
    QByteArray m_lastRaw;
};

void PrintTo(const CComData& msg, std::ostream* pOut);
