// Peers that break the protocol, lie about their name, vanish or stop reading. Each case runs
// next to two well-behaved users, who must be told what the case requires and nothing else,
// and must still talk to each other afterwards.
#include "service/CClientSocket.h"
#include "tests/service/ExchangeFixture.h"

#include <sys/socket.h>

using namespace Expect;

namespace {

enum class EAfter
{
    Nothing,
    ShutdownWrite,
    Close,
    Reset
};
enum class EOutcome
{
    Stays,
    Violation,
    Truncated,
    ClosedByPeer
};

struct SBadCase
{
    const char* m_pszLabel;
    bool m_bSignedIn; // the bad peer signed in as "Mallory" first
    QByteArray m_bytes;
    EAfter m_eAfter;
    EOutcome m_eOutcome;
    std::optional<CComData> m_relayed; // a chat line the others get before anything else
};

QByteArray Int(qint32 n)
{
    QByteArray out;
    CComData::AppendInt(out, n);
    return out;
}

QByteArray Encoded(qint32 nType, const QByteArray& strName, const QByteArray& strText = {})
{
    return ClientMessage(nType, strName, 4, strText).Encode();
}

const QByteArray kNestedMarker = QByteArray::fromHex("fffeff"
                                                     "fffeff");
const QByteArray kHugeLength = QByteArray::fromHex("ffffff"
                                                   "ffffff7f");

std::vector<SBadCase> BadCases()
{
    const QByteArray chat = Encoded(COM_CHAT, "Mallory", "half a line");
    const CComData lastWords = ClientMessage(COM_CHAT, "Mallory", 4, "last words");
    return {
        {"HugeLengthInName", true, kHugeLength, EAfter::Nothing, EOutcome::Violation, {}},
        {"TextLengthPastTheCap",
         true,
         QByteArray("\x07Mallory") + Int(4) +
             QByteArray::fromHex("ffffff"
                                 "00001000"),
         EAfter::Nothing,
         EOutcome::Violation,
         {}},
        {"NestedWideMarkerInName", true, kNestedMarker, EAfter::Nothing, EOutcome::Violation, {}},
        {"NestedWideMarkerNotSignedIn",
         false,
         QByteArray("\x00", 1) + Int(0) + kNestedMarker,
         EAfter::Nothing,
         EOutcome::Violation,
         {}},
        {"GarbageOfFFBytes",
         true,
         QByteArray(16, '\xff'),
         EAfter::Nothing,
         EOutcome::Violation,
         {}},
        {"GoodLineThenViolationInOneWrite", true, lastWords.Encode() + kNestedMarker,
         EAfter::Nothing, EOutcome::Violation, lastWords},
        {"TruncatedThenFin", true, chat.left(12), EAfter::ShutdownWrite, EOutcome::Truncated, {}},
        {"TruncatedThenReset", true, chat.left(12), EAfter::Reset, EOutcome::Truncated, {}},
        {"TruncatedNotSignedIn",
         false,
         chat.left(3),
         EAfter::ShutdownWrite,
         EOutcome::Truncated,
         {}},
        {"HttpRequestThenFin",
         false,
         "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
         EAfter::ShutdownWrite,
         EOutcome::Truncated,
         {}},
        {"ClosesWithoutSigningOut", true, {}, EAfter::Close, EOutcome::ClosedByPeer, {}},
        {"ResetsWithoutSigningOut", true, {}, EAfter::Reset, EOutcome::ClosedByPeer, {}},
        {"ClosesBeforeSigningIn", false, {}, EAfter::Close, EOutcome::ClosedByPeer, {}},
        {"GoodLineThenClose", true, lastWords.Encode(), EAfter::ShutdownWrite,
         EOutcome::ClosedByPeer, lastWords},
        // Kinds the server does not act on are read whole and ignored.
        {"KindZero", true, Encoded(0, "Mallory", "?"), EAfter::Nothing, EOutcome::Stays, {}},
        {"KindEight", true, Encoded(8, "Mallory", "?"), EAfter::Nothing, EOutcome::Stays, {}},
        {"KindMinusOne", true, Encoded(-1, "Mallory", "?"), EAfter::Nothing, EOutcome::Stays, {}},
        {"KindClosed",
         true,
         Encoded(COM_CLOSED, "Mallory", "?"),
         EAfter::Nothing,
         EOutcome::Stays,
         {}},
        {"KindUser", true, Encoded(COM_USER, "Alice"), EAfter::Nothing, EOutcome::Stays, {}},
        {"KindUserLeft",
         true,
         Encoded(COM_USERLEFT, "Alice"),
         EAfter::Nothing,
         EOutcome::Stays,
         {}},
        {"UnknownKindNotSignedIn",
         false,
         Encoded(8, "", "?"),
         EAfter::Nothing,
         EOutcome::Stays,
         {}},
        // A name that is not the sender's registered name makes the message void.
        {"SpoofedChat",
         true,
         Encoded(COM_CHAT, "Alice", "I am Alice"),
         EAfter::Nothing,
         EOutcome::Stays,
         {}},
        {"SpoofedPrivate",
         true,
         Encoded(COM_PRIVATE, "Alice", "Bob: from Alice"),
         EAfter::Nothing,
         EOutcome::Stays,
         {}},
        {"SpoofedSignOut",
         true,
         Encoded(COM_SIGNOUT, "Alice"),
         EAfter::Nothing,
         EOutcome::Stays,
         {}},
        {"SpoofedChatNotSignedIn",
         false,
         Encoded(COM_CHAT, "Bob", "I am Bob"),
         EAfter::Nothing,
         EOutcome::Stays,
         {}},
        {"SpoofedSignOutNotSignedIn",
         false,
         Encoded(COM_SIGNOUT, "Bob"),
         EAfter::Nothing,
         EOutcome::Stays,
         {}},
    };
}

void PrintTo(const SBadCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CBadInputTest : public CExchangeTest, public ::testing::WithParamInterface<SBadCase>
{
};

} // namespace

TEST_P(CBadInputTest, BadPeerLeavesTheOthersUnharmed)
{
    const SBadCase& row = GetParam();
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pMallory = Connect();
    if (row.m_bSignedIn)
        SignIn(*pMallory, "Mallory", 4);
    const QByteArray strName = row.m_bSignedIn ? "Mallory" : "";
    const int nHistory = m_pServer->GetMessageCount();
    const std::size_t nRefreshes = m_routes.m_vecRefreshes.size();
    const std::size_t nMark = Mark();

    pMallory->SendRaw(row.m_bytes);
    switch (row.m_eAfter) {
    case EAfter::Nothing:
        break;
    case EAfter::ShutdownWrite:
        pMallory->ShutdownWrite();
        break;
    case EAfter::Close:
        pMallory->Close();
        break;
    case EAfter::Reset:
        PumpFor(20); // the server has read what was sent before the reset
        pMallory->Close(true);
        break;
    }

    std::vector<SLogLine> vecExpected;
    if (row.m_relayed) {
        EXPECT_EQ(pAlice->Next(), *row.m_relayed);
        EXPECT_EQ(pBob->Next(), *row.m_relayed);
        vecExpected.push_back(ClientLine("Mallory", 4, row.m_relayed->m_strText));
    }
    switch (row.m_eOutcome) {
    case EOutcome::Stays:
        break;
    case EOutcome::Violation:
        vecExpected.push_back(
            ServerLine("Server", -1, strName + ": Invalid message, connection closed."));
        break;
    case EOutcome::Truncated:
        vecExpected.push_back(
            ServerLine("Server", -1,
                       strName + ": An attempt was made to access an unnamed file past its end."));
        if (row.m_bSignedIn)
            vecExpected.push_back(ServerLine("Mallory", 4, "Connection closed by client."));
        break;
    case EOutcome::ClosedByPeer:
        if (row.m_bSignedIn)
            vecExpected.push_back(ServerLine("Mallory", 4, "Connection closed by client."));
        break;
    }

    if (row.m_eOutcome == EOutcome::Stays) {
        // Still in step: a good line from the same peer comes through whole.
        const CComData line = ClientMessage(COM_CHAT, strName, 4, "still here");
        pMallory->Send(line);
        EXPECT_EQ(pAlice->Next(), line);
        EXPECT_EQ(pBob->Next(), line);
        vecExpected.push_back(ClientLine(strName, 4, "still here"));
        ASSERT_TRUE(WaitForLines(nMark, vecExpected.size()));
        EXPECT_EQ(m_pServer->GetClientCount(), 3);
        EXPECT_EQ(m_routes.m_vecRefreshes.size(), nRefreshes);
    } else {
        if (row.m_bSignedIn) {
            for (CTestClient* pClient : {pAlice.get(), pBob.get()}) {
                EXPECT_EQ(pClient->Next(), Left("Mallory"));
                EXPECT_EQ(pClient->Next(), UserLeft("Mallory"));
            }
        }
        ASSERT_TRUE(WaitForClientCount(2));
        Forget(*pMallory);
        EXPECT_TRUE(PumpUntil([&] { return pMallory->Descriptor() < 0 || pMallory->AtEnd(); }));
        EXPECT_TRUE(WaitForLines(nMark, vecExpected.size()));
        ASSERT_GT(m_routes.m_vecRefreshes.size(), nRefreshes);
        EXPECT_EQ(m_routes.m_vecRefreshes.back(), (std::vector<QByteArray>{"Alice", "Bob"}));
    }
    EXPECT_EQ(LinesSince(nMark), vecExpected);

    // The well-behaved pair lost nothing and still talks.
    const CComData fromAlice = ClientMessage(COM_CHAT, "Alice", 1, "are you there?");
    const CComData fromBob = ClientMessage(COM_CHAT, "Bob", 2, "yes");
    pAlice->Send(fromAlice);
    EXPECT_EQ(pBob->Next(), fromAlice);
    pBob->Send(fromBob);
    EXPECT_EQ(pAlice->Next(), fromBob);
    ExpectQuiet({pAlice.get(), pBob.get()});
    if (row.m_eOutcome == EOutcome::Stays) {
        EXPECT_EQ(m_pServer->GetMessageCount(), nHistory + 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, CBadInputTest, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

// A message may be exactly as large as the cap; one byte more is a violation, found from the
// length alone.
TEST_F(CExchangeTest, MessageSizeCap)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    const qsizetype nCap = SServiceLimits{}.m_nMaxMessage;
    ASSERT_EQ(nCap, 1024 * 1024);
    CComData line = ClientMessage(COM_CHAT, "Alice", 1);
    // The empty text's one-byte length becomes the seven-byte form.
    line.m_strText = QByteArray(nCap - line.EncodedSize() - 6, 'c');
    ASSERT_EQ(line.EncodedSize(), nCap);
    std::size_t nMark = Mark();
    pAlice->Send(line);
    EXPECT_EQ(pBob->Next(), line);
    ASSERT_TRUE(WaitForLines(nMark, 1));
    EXPECT_EQ(LinesSince(nMark).front().m_eLog, SLogLine::ELog::Clients);

    line.m_strText.append('c');
    ASSERT_EQ(line.EncodedSize(), nCap + 1);
    nMark = Mark();
    pAlice->Send(line);
    EXPECT_EQ(pBob->Next(), Left("Alice"));
    EXPECT_EQ(pBob->Next(), UserLeft("Alice"));
    ASSERT_TRUE(WaitForLines(nMark, 1));
    EXPECT_EQ(LinesSince(nMark), std::vector<SLogLine>{ServerLine(
                                     "Server", -1, "Alice: Invalid message, connection closed.")});
    EXPECT_TRUE(WaitForClientCount(1));
    ExpectQuiet({pBob.get()});
}

// A peer that stops reading cannot hold the server: past the pending-output cap it is dropped,
// while a reader beside it receives every line in order.
TEST_F(CExchangeTest, PeerThatStopsReadingIsDropped)
{
    SServiceLimits limits;
    limits.m_nMaxPending = 256 * 1024;
    StartServer(-1, limits);
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pCarol = Connect(4096);
    SignIn(*pCarol, "Carol", 3);
    pCarol->SetReading(false);
    // Keep the kernel from absorbing much of what the server queues for Carol.
    const int nSmall = 4096;
    ASSERT_EQ(::setsockopt(static_cast<int>(RecordOf(*pCarol)->Socket()->Descriptor()), SOL_SOCKET,
                           SO_SNDBUF, &nSmall, sizeof nSmall),
              0);
    const std::size_t nMark = Mark();

    constexpr int kLines = 1000;
    auto lineText = [](int i) { return QByteArray::number(i) + ':' + QByteArray(1000, 'f'); };
    for (int i = 0; i < kLines; ++i) {
        pAlice->Send(ClientMessage(COM_CHAT, "Alice", 1, lineText(i)));
        PumpEvents(0);
    }

    int nNextLine = 0;
    std::vector<CComData> vecOthers;
    for (int nGuard = 0; nNextLine < kLines && nGuard < kLines + 10; ++nGuard) {
        const std::optional<CComData> msg = pBob->Next();
        if (!msg) {
            ADD_FAILURE() << "Bob received only " << nNextLine << " lines";
            break;
        }
        if (msg->m_strName == "Alice") {
            EXPECT_EQ(msg->m_strText, lineText(nNextLine++));
        } else {
            vecOthers.push_back(*msg);
        }
    }
    EXPECT_TRUE(WaitForClientCount(2));
    while (vecOthers.size() < 2) {
        const std::optional<CComData> msg = pBob->Next();
        if (!msg)
            break;
        vecOthers.push_back(*msg);
    }
    EXPECT_EQ(vecOthers, (std::vector<CComData>{Left("Carol"), UserLeft("Carol")}));
    EXPECT_EQ(pAlice->Next(), Left("Carol"));
    EXPECT_EQ(pAlice->Next(), UserLeft("Carol"));
    ExpectQuiet({pAlice.get(), pBob.get()});

    std::vector<SLogLine> vecServerLines;
    for (const SLogLine& line : LinesSince(nMark)) {
        if (line.m_eLog == SLogLine::ELog::Server)
            vecServerLines.push_back(line);
    }
    EXPECT_EQ(vecServerLines, std::vector<SLogLine>{
                                  ServerLine("Server", -1, "Carol: Connection closed by server.")});
    EXPECT_EQ(LinesSince(nMark).size(), kLines + 1u);
    Forget(*pCarol);
    // What was already on its way reaches Carol in order, then the stream ends at the end of a
    // message: the rest of her queue was thrown away, but no message is cut.
    pCarol->SetReading(true);
    EXPECT_TRUE(PumpUntil([&] { return pCarol->AtEnd(); }));
    EXPECT_GT(pCarol->Queued(), 0);
    for (int i = 0; pCarol->Queued() > 0; ++i)
        EXPECT_EQ(pCarol->Next(0), ClientMessage(COM_CHAT, "Alice", 1, lineText(i)));
    EXPECT_FALSE(pCarol->HasPartialMessage());
}

// Output that a peer does not take at once waits for it, however the server's sends are cut:
// lines to everybody and private lines to one, interleaved, arrive whole and in order once the
// peer reads again.
TEST_F(CExchangeTest, PeerThatReadsLateGetsEverything)
{
    SServiceLimits limits;
    limits.m_nMaxPending = 256 * 1024;
    StartServer(-1, limits);
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pDave = Connect(4096);
    SignIn(*pDave, "Dave", 4);
    const int nSmall = 4096;
    ASSERT_EQ(::setsockopt(static_cast<int>(RecordOf(*pDave)->Socket()->Descriptor()), SOL_SOCKET,
                           SO_SNDBUF, &nSmall, sizeof nSmall),
              0);
    pDave->SetReading(false);

    // About 150 KB for Dave, under the cap; several lines per write so that one turn queues
    // many separate pieces for him.
    constexpr int kLines = 300;
    std::vector<CComData> vecForDave;
    std::vector<CComData> vecForBob;
    QByteArray batch;
    for (int i = 0; i < kLines; ++i) {
        const QByteArray strText = QByteArray::number(i) + ':' + QByteArray(500 + i % 7, 'd');
        if (i % 3 == 0) {
            batch += ClientMessage(COM_CHAT, "Alice", 1, strText).Encode();
            vecForDave.push_back(ClientMessage(COM_CHAT, "Alice", 1, strText));
            vecForBob.push_back(vecForDave.back());
        } else if (i % 3 == 1) {
            batch += ClientMessage(COM_PRIVATE, "Alice", 1, "Dave: " + strText).Encode();
            vecForDave.push_back(ClientMessage(COM_PRIVATE, "Alice", 1, strText));
        } else {
            batch += ClientMessage(COM_PRIVATE, "Alice", 1, "Bob: " + strText).Encode();
            vecForBob.push_back(ClientMessage(COM_PRIVATE, "Alice", 1, strText));
        }
        if (i % 30 == 29) {
            pAlice->SendRaw(batch);
            batch.clear();
            PumpFor(5);
        }
    }
    for (const CComData& expected : vecForBob)
        EXPECT_EQ(pBob->Next(), expected);
    // The server really holds output for him: the kernel could not take it all.
    EXPECT_GT(RecordOf(*pDave)->Socket()->PendingOutput(), 0);
    pDave->SetReading(true);
    for (const CComData& expected : vecForDave)
        EXPECT_EQ(pDave->Next(), expected);
    EXPECT_EQ(m_pServer->GetClientCount(), 3);
    ExpectQuiet({pAlice.get(), pBob.get(), pDave.get()});
}
