/*
 * Runs one load test and prints its result as a single JSON line. The constructor deals the client
 * numbers out to worker threads; Execute then leads them through greeting, sign-in, settling,
 * sending, draining and stopping by writing one shared phase variable. The workers do the
 * counting, while this thread polls their totals and gives up a set-up wait as soon as the shared
 * error count rises. Counters that go into the report are read after the threads are joined, when
 * they no longer change.
 */
#include "tools/velinto-load/CLoadRun.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr double kQuietSeconds = 0.2; // set-up traffic is over after this much silence
// ... or after this much when fewer user-list entries came than a sign-in sends: one entry per
// other connection to every connection, for each sign-in.
constexpr double kShortListQuietSeconds = 3.0;
constexpr double kDrainSeconds = 2.0; // stragglers after the last send, at most

double Seconds(std::int64_t nNs)
{
    return static_cast<double>(nNs) / 1e9;
}

// Resident memory of a process in KiB, 0 when unknown.
long ResidentKiB(int nPid)
{
    if (nPid <= 0)
        return 0;
    QFile file(QStringLiteral("/proc/%1/status").arg(nPid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // From "VmRSS:   5120 kB" this takes 5120: the label is cut off, the blanks trimmed and
        // the first word converted.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// User plus system CPU time of a process in seconds, 0 when unknown.
double CpuSeconds(int nPid)
{
    if (nPid <= 0)
        return 0;
    QFile file(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // The list begins at the third field of the file, the process state, so indexes 11 and 12 are
    // fields 14 and 15: user and system time in clock ticks. With 100 ticks a second, 250 and 50
    // ticks give 3.0 seconds.
    if (fields.size() < 13)
        return 0;
    const double dTicks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / dTicks;
}

void RaiseFileLimit()
{
    // Connections use up file descriptors, and a process may raise its soft limit up to the hard
    // one without privileges. If that fails, the run goes on with the old limit.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

CLoadRun::CLoadRun(const SLoadOptions& opts) : m_shared(opts)
{
    // No more threads than clients, so no worker is left without a share. Clients are dealt out in
    // turn: 5 clients on 2 threads give {0, 2, 4} and {1, 3}. The thread count must be at least 1,
    // being the divisor.
    const int nThreads = std::min(opts.m_nThreads, opts.m_nClients);
    std::vector<std::vector<int>> vecShares(static_cast<std::size_t>(nThreads));
    for (int i = 0; i < opts.m_nClients; ++i)
        vecShares[static_cast<std::size_t>(i % nThreads)].push_back(i);
    for (auto& share : vecShares) {
        m_vecWorkers.push_back(std::make_unique<CLoadWorker>(m_shared, std::move(share)));
        // The shared state only borrows these pointers; m_vecWorkers owns the workers and, being
        // declared after m_shared, is destroyed before it.
        m_shared.m_vecWorkers.push_back(m_vecWorkers.back().get());
    }
}

CLoadRun::~CLoadRun()
{
    // The phase must change before joining, or Join could wait for threads that were never told to
    // end. After Execute this happens a second time, so Join has to allow repeated calls.
    m_shared.m_ePhase = ELoadPhase::Stop;
    for (auto& pWorker : m_vecWorkers)
        pWorker->Join();
}

bool CLoadRun::WaitFor(const std::function<bool()>& done, double dSeconds) const
{
    const std::int64_t nEnd = LoadNowNs() + static_cast<std::int64_t>(dSeconds * 1e9);
    // The condition is tested first: once it holds, the wait succeeds even if an error was counted
    // or the time is up.
    while (!done()) {
        if (m_shared.m_nErrors > 0 || LoadNowNs() > nEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::uint64_t CLoadRun::DeliveredTotal() const
{
    std::uint64_t n = 0;
    for (const auto& pWorker : m_vecWorkers) {
        for (int s = 0; s < m_shared.m_opts.m_nSenders; ++s)
            n += pWorker->Delivered(s);
    }
    return n;
}

std::uint64_t CLoadRun::ListTotal() const
{
    std::uint64_t n = 0;
    for (const auto& pWorker : m_vecWorkers)
        n += pWorker->ListEntries();
    return n;
}

std::uint64_t CLoadRun::ExpectedTotal() const
{
    std::uint64_t n = 0;
    for (const auto& sent : m_shared.m_vecSent)
        n += sent.load();
    // Each message should reach every client except its sender: 100 messages among 10 clients make
    // 900 deliveries.
    return n * static_cast<std::uint64_t>(m_shared.m_opts.m_nClients - 1);
}

double CLoadRun::Percentile(double dFraction) const
{
    std::vector<std::uint64_t> vecAll(CLoadWorker::kHistogramBuckets + 1);
    std::uint64_t nTotal = 0;
    for (const auto& pWorker : m_vecWorkers) {
        for (std::size_t i = 0; i < vecAll.size(); ++i) {
            vecAll[i] += pWorker->Histogram()[i];
            nTotal += pWorker->Histogram()[i];
        }
    }
    if (nTotal == 0)
        return 0;
    // The answer is the upper edge of the bucket that holds the sample at this rank. With 100
    // samples in each of the first two buckets, 0.5 gives rank 100; the first bucket reaches only
    // 100, which is not above it, so the result is 2 * kHistogramUs.
    const auto nRank = static_cast<std::uint64_t>(dFraction * static_cast<double>(nTotal));
    std::uint64_t nSeen = 0;
    for (std::size_t i = 0; i < vecAll.size(); ++i) {
        nSeen += vecAll[i];
        if (nSeen > nRank)
            return static_cast<double>((i + 1) * CLoadWorker::kHistogramUs);
    }
    // Reached only for a fraction of 1 or more, when no running count can exceed the rank.
    return static_cast<double>(vecAll.size() * CLoadWorker::kHistogramUs);
}

int CLoadRun::Execute()
{
    const SLoadOptions& opts = m_shared.m_opts;
    RaiseFileLimit();
    // Taken before any worker starts, as the baseline for the memory per connection.
    const long nRssBefore = ResidentKiB(opts.m_nServerPid);
    const std::int64_t nStart = LoadNowNs();
    for (auto& pWorker : m_vecWorkers)
        pWorker->Start();

    const bool bGreeted =
        WaitFor([&] { return m_shared.m_nGreeted == opts.m_nClients; }, opts.m_dTimeout);
    const std::int64_t nConnected = LoadNowNs();
    bool bReady = bGreeted;
    if (bReady) {
        m_shared.m_ePhase = ELoadPhase::SignIn;
        // Only the senders are waited for here; the other clients count as connections.
        bReady = WaitFor([&] { return m_shared.m_nWelcomed == opts.m_nSenders; }, opts.m_dTimeout);
    }
    if (bReady) {
        m_shared.m_ePhase = ELoadPhase::Settle;
        // A busy machine can hold the lists back for longer than the quiet time.
        const std::uint64_t nLists = static_cast<std::uint64_t>(opts.m_nSenders) *
                                     static_cast<std::uint64_t>(opts.m_nClients) *
                                     static_cast<std::uint64_t>(opts.m_nClients - 1);
        // With 10 clients and 2 senders, 2 * 10 * 9 = 180 list entries are expected. Once they are
        // in, 0.2 seconds of silence end the wait; with fewer, it takes 3 seconds.
        bReady = WaitFor(
            [&] {
                const double dQuiet = Seconds(LoadNowNs() - m_shared.m_nLastInputNs.load());
                return dQuiet >= (ListTotal() >= nLists ? kQuietSeconds : kShortListQuietSeconds);
            },
            opts.m_dTimeout);
    }
    const std::int64_t nSettled = LoadNowNs();
    // Sampled before sending, so that the growth reflects idle connections and not message
    // traffic.
    const long nRssIdle = ResidentKiB(opts.m_nServerPid);
    // An error already recorded explains the failure better, so the time-out is reported only when
    // there is none.
    if (!bReady && m_shared.m_nErrors == 0)
        m_shared.Fail("set-up timed out");

    std::int64_t nSendStart = LoadNowNs();
    double dCpu = 0;
    if (bReady && !opts.m_bConnectOnly) {
        const double dCpuStart = CpuSeconds(opts.m_nServerPid);
        nSendStart = LoadNowNs();
        m_shared.m_ePhase = ELoadPhase::Send;
        // This sleep runs its full length even if errors occur meanwhile; they show up in the
        // report.
        std::this_thread::sleep_for(std::chrono::duration<double>(opts.m_dDuration));
        m_shared.m_ePhase = ELoadPhase::Drain;
        // Wait for the last deliveries while they still come in.
        std::uint64_t nLast = DeliveredTotal();
        std::int64_t nProgress = LoadNowNs();
        const std::int64_t nEnd = LoadNowNs() + static_cast<std::int64_t>(opts.m_dTimeout * 1e9);
        // Draining ends when everything has arrived, when the time-out has passed, or after 2
        // seconds without a new delivery. Each change in the total restarts those 2 seconds, so a
        // slow but moving server is not cut off.
        while (DeliveredTotal() < ExpectedTotal() && LoadNowNs() < nEnd &&
               Seconds(LoadNowNs() - nProgress) < kDrainSeconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (const std::uint64_t n = DeliveredTotal(); n != nLast) {
                nLast = n;
                nProgress = LoadNowNs();
            }
        }
        dCpu = CpuSeconds(opts.m_nServerPid) - dCpuStart;
    }
    m_shared.m_ePhase = ELoadPhase::Stop;
    for (auto& pWorker : m_vecWorkers)
        pWorker->Join();

    std::uint64_t nSent = 0;
    for (const auto& sent : m_shared.m_vecSent)
        nSent += sent.load();
    std::uint64_t nMissing = 0, nDuplicates = 0, nGaps = 0;
    const std::uint64_t nLists = ListTotal();
    std::int64_t nLastDelivery = nSendStart, nMaxUs = 0;
    for (const auto& pWorker : m_vecWorkers) {
        nMissing += pWorker->Missing();
        nDuplicates += pWorker->Duplicates();
        nGaps += pWorker->Gaps();
        nLastDelivery = std::max(nLastDelivery, pWorker->LastDeliveryNs());
        nMaxUs = std::max(nMaxUs, pWorker->MaxLatencyUs());
    }
    const std::uint64_t nDelivered = DeliveredTotal();
    // Measured up to the last delivery, so the idle end of the drain does not lower the rate. The
    // lower bound prevents a division by zero when nothing was delivered.
    const double dSending = std::max(1e-9, Seconds(nLastDelivery - nSendStart));
    // KiB to bytes, then per client: a growth of 8000 KiB over 1000 clients gives 8192. It stays 0
    // when the baseline is unknown.
    const long nIdleBytes =
        nRssBefore > 0 ? (nRssIdle - nRssBefore) * 1024 / std::max(1, opts.m_nClients) : 0;
    // "ready" holds the number of clients greeted, not a yes or no.
    std::printf(
        "{\"clients\":%d,\"senders\":%d,\"payload\":%d,\"sent\":%llu,"
        "\"expected_deliveries\":%llu,\"delivered\":%llu,\"lost\":%llu,"
        "\"duplicates\":%llu,\"gaps\":%llu,\"duration_s\":%.3f,\"deliveries_per_s\":%.0f,"
        "\"p50_us\":%.0f,\"p99_us\":%.0f,\"max_us\":%lld,\"connect_s\":%.3f,"
        "\"settle_s\":%.3f,\"ready\":%d,\"list_msgs\":%llu,\"rss_before_kib\":%ld,"
        "\"rss_idle_kib\":%ld,\"idle_bytes_per_conn\":%ld,\"server_cpu_pct\":%.0f,"
        "\"errors\":%d,\"error_detail\":\"%s\"}\n",
        opts.m_nClients, opts.m_nSenders, opts.m_nPayload, static_cast<unsigned long long>(nSent),
        static_cast<unsigned long long>(ExpectedTotal()),
        static_cast<unsigned long long>(nDelivered), static_cast<unsigned long long>(nMissing),
        static_cast<unsigned long long>(nDuplicates), static_cast<unsigned long long>(nGaps),
        dSending, static_cast<double>(nDelivered) / dSending, Percentile(0.5), Percentile(0.99),
        static_cast<long long>(nMaxUs), Seconds(nConnected - nStart),
        Seconds(nSettled - nConnected), m_shared.m_nGreeted.load(),
        static_cast<unsigned long long>(nLists), nRssBefore, nRssIdle, nIdleBytes,
        100.0 * dCpu / dSending, m_shared.m_nErrors.load(), m_shared.m_strErrorDetail.c_str());
    std::fflush(stdout);
    // A connect-only run can pass too: nothing sent means nothing expected, so 0 equals 0.
    const bool bClean = m_shared.m_nErrors == 0 && nMissing == 0 && nDuplicates == 0 &&
                        nGaps == 0 && nDelivered == ExpectedTotal() && bReady;
    return bClean ? 0 : 1;
}
