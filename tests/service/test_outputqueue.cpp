// The output queue cut for a peer that reads too slowly: whatever the kernel has taken so
// far, what is left to send ends exactly at the end of a message.
#include "service/CComDecoder.h"
#include "service/COutputQueue.h"

#include <QByteArrayList>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

struct SCutCase
{
    const char* m_pszLabel;
    std::vector<int> m_arrSizes; // text size of each message
    int m_nPerSpan;              // messages queued as one run (user lists go out this way)
    bool m_bFlushFirst;          // hand the kernel what it takes before the cut
    bool m_bBroadcast = false;   // listed for every connection instead of queued to this one
};

void PrintTo(const SCutCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class COutputCutTest : public ::testing::TestWithParam<SCutCase>
{
};

// Reads what the peer end has, without waiting.
void ReadAvailable(int fd, QByteArray& received)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0)
            return;
        received.append(buf, n);
    }
}

} // namespace

TEST_P(COutputCutTest, WhatIsLeftEndsAtAMessageBoundary)
{
    const SCutCase& row = GetParam();
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const int nSmall = 4096;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &nSmall, sizeof nSmall);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);

    CTurnArena arena;
    COutputQueue queue(&arena);
    std::vector<CComData> vecSent;
    for (std::size_t i = 0; i < row.m_arrSizes.size();) {
        CTurnArena::SSpan run{};
        for (int k = 0; k < row.m_nPerSpan && i < row.m_arrSizes.size(); ++k, ++i) {
            vecSent.emplace_back(COM_CHAT, "Alice", 1,
                                 QByteArray(row.m_arrSizes[i], char('a' + i % 26)));
            const CTurnArena::SSpan span = arena.Append(vecSent.back());
            if (k == 0)
                run.m_nOffset = span.m_nOffset;
            run.m_nSize += span.m_nSize;
        }
        if (row.m_bBroadcast)
            arena.AddBroadcast(run, nullptr);
        else
            queue.Queue(run);
    }
    queue.CatchUp(true);
    if (row.m_bFlushFirst)
        queue.Flush(fds[0]);
    queue.CutAtMessageBoundary();
    arena.Reset(); // the queue no longer refers to the arena's bytes after a cut

    QByteArray received;
    for (int nGuard = 0; queue.Pending() > 0 && nGuard < 10000; ++nGuard) {
        queue.Flush(fds[0]);
        ReadAvailable(fds[1], received);
    }
    ASSERT_EQ(queue.Pending(), 0);
    ReadAvailable(fds[1], received);
    ::close(fds[0]);
    ::close(fds[1]);

    CComDecoder decoder(16 * 1024 * 1024);
    decoder.Feed(received);
    std::size_t nMessages = 0;
    CComData msg;
    while (decoder.Next(msg) == CComDecoder::EResult::Message) {
        ASSERT_LT(nMessages, vecSent.size());
        EXPECT_EQ(msg, vecSent[nMessages]) << "message " << nMessages;
        ++nMessages;
    }
    EXPECT_TRUE(decoder.IsBufferEmpty()) << decoder.Buffered() << " bytes of a cut message";
    if (!row.m_bFlushFirst) {
        EXPECT_EQ(nMessages, 0u); // nothing had started to leave
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, COutputCutTest,
    ::testing::Values(SCutCase{"NothingSentYet", {3000, 3000, 3000}, 1, false},
                      SCutCase{"ManySmallMessages", std::vector<int>(400, 100), 1, true},
                      SCutCase{"FewLargeMessages", {100000, 100000, 100000}, 1, true},
                      SCutCase{"RunsOfMessages", std::vector<int>(300, 50), 25, true},
                      SCutCase{"AllTaken", {10, 10}, 1, true},
                      SCutCase{"BroadcastsNothingSentYet", {3000, 3000, 3000}, 1, false, true},
                      SCutCase{"ManySmallBroadcasts", std::vector<int>(400, 100), 1, true, true},
                      SCutCase{"RunsOfBroadcasts", std::vector<int>(300, 50), 25, true, true}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

namespace {

// One end of a socket pair for a queue, the other end read back as messages.
struct SPeer
{
    SPeer()
    {
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds);
        ::fcntl(m_fds[0], F_SETFL, ::fcntl(m_fds[0], F_GETFL) | O_NONBLOCK);
    }
    ~SPeer()
    {
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    QByteArrayList Texts()
    {
        QByteArray received;
        ReadAvailable(m_fds[1], received);
        CComDecoder decoder(1024 * 1024);
        decoder.Feed(received);
        QByteArrayList lstTexts;
        CComData msg;
        while (decoder.Next(msg) == CComDecoder::EResult::Message)
            lstTexts << msg.m_strText;
        return lstTexts;
    }
    int m_fds[2] = {-1, -1};
};

} // namespace

// Lines for everybody are only listed in the arena; each queue takes them when it next queues
// or flushes. Each must get them in order with what was queued to it alone, never its own, and
// none from before it existed, also when it was flushed in the middle of the turn.
TEST(COutputBroadcastTest, EveryQueueGetsTheTurnsLinesButItsOwn)
{
    CTurnArena arena;
    SPeer peerA, peerB, peerC;
    COutputQueue queueA(&arena);
    COutputQueue queueB(&arena);
    const auto line = [&](const char* pszText) {
        return arena.Append(CComData(COM_CHAT, "Server", -1, pszText));
    };

    queueA.Queue(line("to A"));
    EXPECT_TRUE(arena.AddBroadcast(line("from A"), &queueA)); // the turn's first
    queueB.CatchUp(true);
    queueB.Flush(peerB.m_fds[0]); // B was writable in the middle of the turn
    EXPECT_FALSE(arena.AddBroadcast(line("from B"), &queueB));
    COutputQueue queueC(&arena); // accepted after those two lines
    arena.AddBroadcast(line("from the server"), nullptr);
    queueC.CatchUp(true);
    queueC.Queue(line("to C"));
    arena.AddBroadcast(line("after C's own"), nullptr); // not back to back with the others
    for (auto [pQueue, pPeer] :
         {std::pair{&queueA, &peerA}, {&queueB, &peerB}, {&queueC, &peerC}}) {
        pQueue->CatchUp(true);
        pQueue->Flush(pPeer->m_fds[0]);
    }
    arena.Reset();
    EXPECT_TRUE(arena.AddBroadcast(line("next turn"), nullptr));
    queueB.CatchUp(false); // B no longer takes output
    for (auto [pQueue, pPeer] :
         {std::pair{&queueA, &peerA}, {&queueB, &peerB}, {&queueC, &peerC}}) {
        pQueue->CatchUp(true);
        pQueue->Flush(pPeer->m_fds[0]);
    }

    EXPECT_EQ(peerA.Texts(),
              (QByteArrayList{"to A", "from B", "from the server", "after C's own", "next turn"}));
    EXPECT_EQ(peerB.Texts(), (QByteArrayList{"from A", "from the server", "after C's own"}));
    EXPECT_EQ(peerC.Texts(),
              (QByteArrayList{"from the server", "to C", "after C's own", "next turn"}));
}
