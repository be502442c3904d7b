#pragma once

#include "service/CComData.h"
#include "tools/velinto-load/LoadOptions.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CLoadWorker;

// Phases of a run, in order; the main thread moves them on, the workers follow.
enum class ELoadPhase : int
{
    Connect,
    SignIn,
    Settle,
    Send,
    Drain,
    Stop
};

// What the workers of one run share: progress counts and the senders' sent counts.
struct SLoadShared
{
    explicit SLoadShared(const SLoadOptions& opts) : m_opts(opts), m_vecSent(opts.m_nSenders) {}

    void Fail(const std::string& strDetail);

    const SLoadOptions m_opts;
    std::atomic<ELoadPhase> m_ePhase{ELoadPhase::Connect};
    std::atomic<int> m_nGreeted{0};
    std::atomic<int> m_nWelcomed{0};
    std::atomic<int> m_nErrors{0};
    std::atomic<std::int64_t> m_nLastInputNs{0};
    std::vector<std::atomic<std::uint64_t>> m_vecSent;
    std::vector<CLoadWorker*> m_vecWorkers;
    std::mutex m_mutex;
    std::string m_strErrorDetail;
};

// One thread with its own epoll loop over a share of the connections: sets them up, reads and
// checks everything they receive, and sends for the senders among them.
class CLoadWorker
{
public:
    static constexpr int kHistogramUs = 10;          // width of a latency bucket
    static constexpr int kHistogramBuckets = 300000; // up to 3 s

    CLoadWorker(SLoadShared& shared, std::vector<int> vecConnections);
    ~CLoadWorker();

    void Start();
    void Join();
    // Wakes the loop if it sleeps waiting for senders' window room.
    void Wake();

    // Payloads of sender `nSender` this worker's connections received.
    std::uint64_t Delivered(int nSender) const;
    // Per connection and sender: payloads skipped in the sequence, and those after the last one
    // received up to what the sender sent.
    std::uint64_t Missing() const;
    std::uint64_t Duplicates() const { return m_nDuplicates; }
    // Payloads that came after a gap in their sender's sequence.
    std::uint64_t Gaps() const { return m_nGaps; }
    std::uint64_t ListEntries() const { return m_nListEntries.load(std::memory_order_relaxed); }
    std::int64_t LastDeliveryNs() const { return m_nLastDeliveryNs; }
    const std::vector<std::uint64_t>& Histogram() const { return m_vecHistogram; }
    std::int64_t MaxLatencyUs() const { return m_nMaxLatencyUs; }

private:
    struct SConnection
    {
        int m_fd = -1;
        int m_nIndex = 0; // across the run; the first S are the senders
        bool m_bGreeted = false;
        bool m_bSignedIn = false;
        bool m_bWelcomed = false;
        QByteArray m_pending; // a message cut by the end of a read
        QByteArray m_out;     // bytes the socket has not taken yet
        bool m_bWantWrite = false;
        std::vector<std::uint32_t> m_vecNext; // next sequence number expected per sender
    };
    struct alignas(64) SCounter
    {
        std::atomic<std::uint64_t> m_n{0};
    };

    void Run();
    void OpenMore();
    bool Open(SConnection& conn);
    void OnInput(SConnection& conn);
    void Consume(SConnection& conn, const char* pData, qsizetype nSize);
    void OnMessage(SConnection& conn, const CComData& msg);
    void OnPayload(SConnection& conn, const QByteArray& strText);
    void SignIn(SConnection& conn);
    // Sends what the sender's window allows; returns true when it waits for room.
    bool SendPayloads(SConnection& conn);
    void Write(SConnection& conn);
    void UpdateInterest(SConnection& conn);
    void Lose(SConnection& conn, const char* pszWhy);

    SLoadShared& m_shared;
    std::vector<SConnection> m_vecConnections;
    std::vector<std::size_t> m_vecSenderSlots; // this worker's senders, by position
    std::size_t m_nNextToOpen = 0;
    int m_nOpening = 0;
    int m_epoll = -1;
    int m_wake = -1;
    std::atomic<bool> m_bSleeping{false};
    std::thread m_thread;
    std::unique_ptr<SCounter[]> m_pDelivered;
    CComData m_payload; // reused for every payload this worker sends
    QByteArray m_strFiller;
    std::uint64_t m_nDuplicates = 0;
    std::uint64_t m_nGaps = 0;
    std::uint64_t m_nSkipped = 0; // payloads a gap jumped over
    std::atomic<std::uint64_t> m_nListEntries{0};
    std::int64_t m_nLastDeliveryNs = 0;
    std::int64_t m_nMaxLatencyUs = 0;
    std::vector<std::uint64_t> m_vecHistogram;
    std::vector<char> m_vecReadBuffer;
};

// Monotonic clock in nanoseconds.
std::int64_t LoadNowNs();
// Screen name of sender `n`.
QByteArray SenderName(int n);
