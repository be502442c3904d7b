// The shared readiness set: every ready socket of a turn is visited once per readiness, and a
// socket removed while its turn's batch is dispatched is not visited after its removal.
#include "service/CSocketPoller.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One end of a socket pair, watched by the poller; counts what it is told.
class CPairEnd : public CSocketPoller::IHandler
{
public:
    CPairEnd(CSocketPoller& poller, bool bWrite) : m_poller(poller)
    {
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, m_arrFd);
        m_bAdded = poller.Add(m_arrFd[0], this, true, bWrite);
    }
    ~CPairEnd()
    {
        m_poller.Remove(m_arrFd[0], this);
        ::close(m_arrFd[0]);
        ::close(m_arrFd[1]);
    }
    void MakeReadable() { [[maybe_unused]] const ssize_t n = ::write(m_arrFd[1], "x", 1); }
    void OnReadable() override
    {
        char c = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_arrFd[0], &c, 1);
        ++m_nReads;
        if (m_fnOnRead)
            m_fnOnRead();
    }
    void OnWritable() override
    {
        ++m_nWrites;
        m_poller.Modify(m_arrFd[0], this, true, false); // once is enough
    }

    CSocketPoller& m_poller;
    int m_arrFd[2] = {-1, -1};
    bool m_bAdded = false;
    int m_nReads = 0;
    int m_nWrites = 0;
    std::function<void()> m_fnOnRead;
};

} // namespace

TEST(SocketPoller, VisitsReadySocketsAndNotTheQuietOnes)
{
    CSocketPoller poller;
    CPairEnd ready(poller, false), quiet(poller, false), writable(poller, true);
    ASSERT_TRUE(ready.m_bAdded && quiet.m_bAdded && writable.m_bAdded);
    ready.MakeReadable();
    ASSERT_TRUE(PumpUntil([&] { return ready.m_nReads == 1 && writable.m_nWrites == 1; }));
    PumpFor(50);
    EXPECT_EQ(ready.m_nReads, 1);
    EXPECT_EQ(quiet.m_nReads, 0);
    EXPECT_EQ(writable.m_nWrites, 1);
    EXPECT_EQ(writable.m_nReads, 0);
}

// Whichever of two ready sockets comes first removes and deletes the other: the other's
// pending readiness of the same batch must not reach it (a freed object).
TEST(SocketPoller, SocketRemovedDuringTheBatchIsNotVisited)
{
    CSocketPoller poller;
    auto pFirst = std::make_unique<CPairEnd>(poller, false);
    auto pSecond = std::make_unique<CPairEnd>(poller, false);
    int nVisits = 0;
    pFirst->m_fnOnRead = [&] {
        ++nVisits;
        pSecond.reset();
    };
    pSecond->m_fnOnRead = [&] {
        ++nVisits;
        pFirst.reset();
    };
    // Both become ready before the loop runs, so both are in one batch.
    pFirst->MakeReadable();
    pSecond->MakeReadable();
    ASSERT_TRUE(PumpUntil([&] { return nVisits > 0; }));
    PumpFor(50);
    EXPECT_EQ(nVisits, 1);
    EXPECT_NE(pFirst == nullptr, pSecond == nullptr);
}
