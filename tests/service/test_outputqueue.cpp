// The output queue cut for a peer that reads too slowly: whatever the kernel has taken so
// far, what is left to send ends exactly at the end of a message.
#include "service/CComDecoder.h"
#include "service/COutputQueue.h"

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
        queue.Queue(run);
    }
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
                      SCutCase{"AllTaken", {10, 10}, 1, true}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });
