// The session over real loopback connections: accept and refusal, sign-in, chat, private
// messages, sign-out, the operator's commands, stopping, and how segments are cut.
#include "service/CClientSocket.h"
#include "tests/service/ExchangeFixture.h"

#include <QRegularExpression>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Expect;

namespace {

const QRegularExpression kHistoryLine(QStringLiteral(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d;(.*)$)"),
                                      QRegularExpression::DotMatchesEverythingOption);

// The text of a history line after its time stamp, or a marker when the line is malformed.
QByteArray HistoryText(const QByteArray& strLine)
{
    const QRegularExpressionMatch match = kHistoryLine.match(QString::fromLatin1(strLine));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray("<malformed> " + strLine);
}

std::vector<QByteArray> HistoryTexts(const CClientRecord* pRecord)
{
    std::vector<QByteArray> vecTexts;
    if (pRecord) {
        for (const QByteArray& strLine : pRecord->m_lstMessages)
            vecTexts.push_back(HistoryText(strLine));
    }
    return vecTexts;
}

int SumOfHistories(const CServerSocket& server)
{
    int nSum = 0;
    if (const CClientList* pList = server.GetClients()) {
        for (const auto& pRecord : *pList)
            nSum += static_cast<int>(pRecord->m_lstMessages.size());
    }
    return nSum;
}

} // namespace

TEST_F(CExchangeTest, GreetingAndRegistryEntry)
{
    StartServer();
    EXPECT_EQ(m_pServer->GetClients(), nullptr);
    EXPECT_EQ(m_pServer->GetClientCount(), 0);
    EXPECT_EQ(m_pServer->GetMessageCount(), 0);

    const std::time_t tBefore = std::time(nullptr);
    CTestClient client(m_nPort);
    ASSERT_TRUE(client.IsConnected());
    EXPECT_EQ(client.Next(), Greeting());
    const std::time_t tAfter = std::time(nullptr);
    const QByteArray greeting = QByteArray::fromHex("06536572766572ffffffff2b") +
                                "Connected to server. Please Sign in now ..." +
                                QByteArray::fromHex("01000000000000000000000000");
    ASSERT_EQ(greeting.size(), 68);
    EXPECT_EQ(client.LastRaw().toHex(' '), greeting.toHex(' '));

    ASSERT_EQ(m_pServer->GetClientCount(), 1);
    ASSERT_NE(m_pServer->GetClients(), nullptr);
    const CClientRecord& record = *m_pServer->GetClients()->front();
    EXPECT_EQ(record.m_strName, "");
    EXPECT_EQ(record.m_nIcon, 0);
    EXPECT_EQ(record.m_strAddress, "127.0.0.1");
    EXPECT_EQ(record.m_nPort, client.LocalPort());
    EXPECT_NE(record.Socket(), nullptr);
    EXPECT_GE(record.m_tConnect, tBefore);
    EXPECT_LE(record.m_tConnect, tAfter);
    EXPECT_TRUE(record.m_lstMessages.isEmpty());
    // An accepted connection is neither logged nor listed until it signs in.
    EXPECT_TRUE(m_routes.m_vecLines.empty());
    EXPECT_TRUE(m_routes.m_vecRefreshes.empty());
}

TEST_F(CExchangeTest, AcceptedSocketsProbeForVanishedPeers)
{
    StartServer();
    auto pClient = Connect();
    const CClientRecord* pRecord = RecordOf(*pClient);
    ASSERT_NE(pRecord, nullptr);
    const int fd = static_cast<int>(pRecord->Socket()->Descriptor());
    const struct
    {
        int m_nLevel, m_nName, m_nValue;
        const char* m_pszName;
    } options[] = {{SOL_SOCKET, SO_KEEPALIVE, 1, "SO_KEEPALIVE"},
                   {IPPROTO_TCP, TCP_KEEPIDLE, 60, "TCP_KEEPIDLE"},
                   {IPPROTO_TCP, TCP_KEEPINTVL, 10, "TCP_KEEPINTVL"},
                   {IPPROTO_TCP, TCP_KEEPCNT, 6, "TCP_KEEPCNT"},
                   // Also while sent data waits for an acknowledgement (a busy room).
                   {IPPROTO_TCP, TCP_USER_TIMEOUT, 120000, "TCP_USER_TIMEOUT"}};
    for (const auto& option : options) {
        int nValue = -1;
        socklen_t len = sizeof nValue;
        ASSERT_EQ(::getsockopt(fd, option.m_nLevel, option.m_nName, &nValue, &len), 0);
        EXPECT_EQ(nValue, option.m_nValue) << option.m_pszName;
    }
}

struct SLimitCase
{
    const char* m_pszLabel;
    int m_nLimit;
    int m_nConnections;
};

void PrintTo(const SLimitCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CLimitTest : public CExchangeTest, public ::testing::WithParamInterface<SLimitCase>
{
};

// Connections that have not signed in count against the limit; the limit counts the entries
// registered now, so a freed place can be taken again.
TEST_P(CLimitTest, RefusesConnectionsOverTheLimit)
{
    const SLimitCase& row = GetParam();
    StartServer(row.m_nLimit);
    const int nAccepted = row.m_nLimit < 0 ? row.m_nConnections : row.m_nLimit;
    std::vector<std::unique_ptr<CTestClient>> vecAccepted;
    for (int i = 0; i < nAccepted; ++i)
        vecAccepted.push_back(Connect());
    ASSERT_TRUE(WaitForClientCount(nAccepted));
    EXPECT_TRUE(m_routes.m_vecLines.empty());

    for (int i = nAccepted; i < row.m_nConnections; ++i) {
        const std::size_t nMark = Mark();
        CTestClient refused(m_nPort);
        EXPECT_EQ(
            refused.Next(),
            FromServer(COM_CLOSED, 0, "Maximum clients reached. Try loggin again an other time."));
        EXPECT_TRUE(refused.WaitClosed());
        EXPECT_EQ(LinesSince(nMark),
                  std::vector<SLogLine>{
                      ServerLine("Server", -1, "Client connection refused. Max clients reached.")});
        EXPECT_EQ(m_pServer->GetClientCount(), nAccepted);
    }
    if (row.m_nLimit < 0)
        return;
    // The refused connections never reached the registry; the others are intact.
    Forget(*vecAccepted.front());
    vecAccepted.erase(vecAccepted.begin());
    ASSERT_TRUE(WaitForClientCount(nAccepted - 1));
    auto pLate = Connect();
    EXPECT_EQ(m_pServer->GetClientCount(), nAccepted);
    SignIn(*pLate, "Late", 2);
}

INSTANTIATE_TEST_SUITE_P(Limits, CLimitTest,
                         ::testing::Values(SLimitCase{"One", 1, 3}, SLimitCase{"Three", 3, 4},
                                           SLimitCase{"None", -1, 8}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST_F(CExchangeTest, FirstUserAloneThenSecondUserJoins)
{
    StartServer();
    auto pAlice = Connect();
    pAlice->Send(ClientMessage(COM_SIGNIN, "Alice", 3));
    EXPECT_EQ(pAlice->Next(), Welcome("Alice"));
    ASSERT_TRUE(WaitForLines(0, 1));
    EXPECT_EQ(m_routes.m_vecLines,
              std::vector<SLogLine>{ServerLine("Alice", 3, "Connected to server. (Sign in)")});
    // Alone, her own join notice goes into her history instead of onto the wire.
    EXPECT_EQ(m_pServer->GetMessageCount(), 1);
    EXPECT_EQ(HistoryTexts(RecordOf(*pAlice)), std::vector<QByteArray>{"Alice joinned US!"});
    ASSERT_FALSE(m_routes.m_vecRefreshes.empty());
    EXPECT_EQ(m_routes.m_vecRefreshes.back(), std::vector<QByteArray>{"Alice"});
    EXPECT_EQ(RecordOf(*pAlice)->m_strName, "Alice");
    EXPECT_EQ(RecordOf(*pAlice)->m_nIcon, 3);
    m_vecMembers.front().m_strName = "Alice";
    m_vecMembers.front().m_nIcon = 3;

    auto pBob = Connect();
    pBob->Send(ClientMessage(COM_SIGNIN, "Bob", 7));
    EXPECT_EQ(pBob->Next(), Welcome("Bob"));
    // Her first message after the welcome: no user list came while she was alone.
    EXPECT_EQ(pAlice->Next(), Joined("Bob", 7));
    EXPECT_EQ(pAlice->Next(), UserEntry("Bob", 7));
    EXPECT_EQ(pBob->Next(), UserEntry("Alice", 3));
    ASSERT_TRUE(WaitForLines(0, 2));
    EXPECT_EQ(m_routes.m_vecLines.back(), ServerLine("Bob", 7, "Connected to server. (Sign in)"));
    EXPECT_EQ(m_routes.m_vecRefreshes.back(), (std::vector<QByteArray>{"Alice", "Bob"}));
    EXPECT_EQ(HistoryTexts(RecordOf(*pAlice)), std::vector<QByteArray>{"Alice joinned US!"});
    EXPECT_EQ(HistoryTexts(RecordOf(*pBob)), std::vector<QByteArray>{"Bob joinned US!"});
    EXPECT_EQ(m_pServer->GetMessageCount(), 2);
    ExpectQuiet({pAlice.get(), pBob.get()});
}

// A connection that has not signed in is a full member: it hears the join notices, is listed
// with an empty name and icon 0, and may chat under the empty name.
TEST_F(CExchangeTest, ConnectionNotSignedInIsAFullMember)
{
    StartServer();
    auto pAnon = Connect();
    auto pAlice = Join("Alice", 1); // checks the notice and the lists on both sides
    const std::size_t nMark = Mark();
    const CComData line = ClientMessage(COM_CHAT, "", 0, "who am I?");
    pAnon->Send(line);
    EXPECT_EQ(pAlice->Next(), line);
    ASSERT_TRUE(WaitForLines(nMark, 1));
    EXPECT_EQ(LinesSince(nMark), std::vector<SLogLine>{ClientLine("", 0, "who am I?")});
    EXPECT_EQ(HistoryTexts(RecordOf(*pAnon)), std::vector<QByteArray>{"who am I?"});
    ExpectQuiet({pAnon.get(), pAlice.get()});
}

struct SNameCase
{
    const char* m_pszLabel;
    QByteArray m_strName;
    bool m_bOtherWaiting; // another connection has not signed in yet (holds the empty name)
    bool m_bTaken;
    QByteArray m_strWhy = {}; // the server-log line of a refusal, if it has one
};

void PrintTo(const SNameCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CNameTest : public CExchangeTest, public ::testing::WithParamInterface<SNameCase>
{
};

TEST_P(CNameTest, SignInChecksTheName)
{
    const SNameCase& row = GetParam();
    StartServer();
    auto pAlice = Join("Alice", 1);
    std::unique_ptr<CTestClient> pWaiting;
    if (row.m_bOtherWaiting)
        pWaiting = Connect();
    auto pNew = Connect();
    if (!row.m_bTaken) {
        SignIn(*pNew, row.m_strName, 5);
        EXPECT_EQ(RecordOf(*pNew)->m_strName, row.m_strName);
        return;
    }
    const std::size_t nMark = Mark();
    pNew->Send(ClientMessage(COM_SIGNIN, row.m_strName, 5));
    EXPECT_EQ(pNew->Next(), NameTaken());
    EXPECT_TRUE(pNew->WaitClosed());
    EXPECT_TRUE(WaitForClientCount(row.m_bOtherWaiting ? 2 : 1));
    EXPECT_EQ(RecordOf(*pAlice)->m_strName, "Alice");
    // A refused name is not logged, unless the length refused it, and nobody else hears of it.
    ExpectQuiet({pAlice.get()});
    if (pWaiting)
        ExpectQuiet({pWaiting.get()});
    std::vector<SLogLine> vecExpected;
    if (!row.m_strWhy.isEmpty())
        vecExpected.push_back(ServerLine("Server", -1, row.m_strWhy));
    EXPECT_EQ(LinesSince(nMark), vecExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CNameTest,
    ::testing::Values(
        SNameCase{"ServerName", "Server", false, true},
        SNameCase{"SignedInUsersName", "Alice", false, true},
        SNameCase{"EmptyWhileAnotherWaits", "", true, true},
        SNameCase{"OtherCase", "alice", false, false},
        SNameCase{"ServerLowerCase", "server", false, false},
        SNameCase{"EmptyWhenNobodyElseWaits", "", false, false},
        // Names that read as the server's, or hide characters, are refused like "Server".
        SNameCase{"ServerNoBreakSpace", "Server\xa0", false, true},
        SNameCase{"ServerBlank", "Server ", false, true},
        SNameCase{"ServerTab", "Server\t", false, true},
        SNameCase{"ServerNul", QByteArray("Server\0", 7), false, true},
        SNameCase{"ServerSoftHyphen", "Ser\xadver", false, true},
        SNameCase{"ServerLeadingSoftHyphen", "\xadServer", false, true},
        SNameCase{"TrailingBlank", "Alice ", false, true},
        SNameCase{"LeadingBlank", " Bob", false, true},
        SNameCase{"ControlInside",
                  "Bo\x01"
                  "b",
                  false, true},
        SNameCase{"DeleteInside",
                  "Bo\x7f"
                  "b",
                  false, true},
        SNameCase{"UndefinedCodePageByte",
                  "Bo\x9d"
                  "b",
                  false, true},
        SNameCase{"EscapeSequence", "Bob\x1b[2J", false, true},
        SNameCase{"BlankInside", "Bob Smith", false, false},
        SNameCase{"NoBreakSpaceInside", "Ser\xa0ver", false, false},
        SNameCase{"SoftHyphenInOtherName",
                  "Bo\xad"
                  "b",
                  false, false},
        SNameCase{"AccentedLetters",
                  "Ren\xe9"
                  "e",
                  false, false},
        // Every sign-in sends every name to every connection: names are bounded in length.
        SNameCase{"AtTheLengthBound", QByteArray(255, 'n'), false, false},
        SNameCase{"PastTheLengthBound", QByteArray(256, 'n'), false, true,
                  ": Screen name of 256 bytes refused: longer than 255 bytes."},
        SNameCase{"MegabyteName", QByteArray(1000 * 1000, 'n'), false, true,
                  ": Screen name of 1000000 bytes refused: longer than 255 bytes."}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

// A signed-in user may sign in again: under the same name, or under a free one, which then
// frees the old one. No leave notice is sent for the old name.
TEST_F(CExchangeTest, SignInAgain)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    SignIn(*pBob, "Bob", 2);
    EXPECT_EQ(HistoryTexts(RecordOf(*pBob)),
              (std::vector<QByteArray>{"Bob joinned US!", "Bob joinned US!"}));
    SignIn(*pBob, "Robert", 6);
    EXPECT_EQ(RecordOf(*pBob)->m_strName, "Robert");
    EXPECT_EQ(RecordOf(*pBob)->m_nIcon, 6);
    EXPECT_EQ(m_routes.m_vecRefreshes.back(), (std::vector<QByteArray>{"Alice", "Robert"}));
    auto pNewBob = Join("Bob", 4);
    ExpectQuiet({pAlice.get(), pBob.get(), pNewBob.get()});
}

TEST_F(CExchangeTest, SignInAgainUnderTakenNameLeavesUnderTheOldName)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pCarol = Join("Carol", 3);
    const std::size_t nMark = Mark();
    pBob->Send(ClientMessage(COM_SIGNIN, "Alice", 2));
    EXPECT_EQ(pBob->Next(), NameTaken());
    EXPECT_TRUE(pBob->WaitClosed());
    EXPECT_EQ(pAlice->Next(), Left("Bob"));
    EXPECT_EQ(pCarol->Next(), Left("Bob"));
    EXPECT_TRUE(WaitForClientCount(2));
    ExpectQuiet({pAlice.get(), pCarol.get()});
    EXPECT_EQ(LinesSince(nMark), std::vector<SLogLine>{});
}

struct SRelayCase
{
    const char* m_pszLabel;
    qsizetype m_nTextSize;
    const char* m_pszPrefixHex; // how the text field's length is written
};

void PrintTo(const SRelayCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CRelayTest : public CExchangeTest, public ::testing::WithParamInterface<SRelayCase>
{
};

// A chat line goes to every other member exactly as it was read, trailing fields and the
// icon the client chose included; it is logged once and enters the sender's history only.
TEST_P(CRelayTest, ChatLineIsRelayedUnchanged)
{
    const SRelayCase& row = GetParam();
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pCarol = Join("Carol", 3);
    const int nBobHistory = static_cast<int>(RecordOf(*pBob)->m_lstMessages.size());
    const int nCount = m_pServer->GetMessageCount();
    const std::size_t nMark = Mark();

    QByteArray strText(row.m_nTextSize, 'x');
    for (qsizetype i = 0; i < strText.size(); ++i)
        strText[i] = char('a' + i % 26);
    CComData line = ClientMessage(COM_CHAT, "Alice", 9, strText);
    line.m_strAddress = "10.1.2.3";
    line.m_nPort = 4242;
    line.m_nSocket = -77;
    pAlice->Send(line);

    for (CTestClient* pClient : {pBob.get(), pCarol.get()}) {
        EXPECT_EQ(pClient->Next(), line);
        const QByteArray prefix = QByteArray::fromHex(row.m_pszPrefixHex);
        // Name "Alice" (6 bytes) and the icon (4) come before the text's length.
        EXPECT_EQ(pClient->LastRaw().mid(10, prefix.size()).toHex(' '), prefix.toHex(' '));
        EXPECT_EQ(pClient->LastRaw(), line.Encode());
    }
    ASSERT_TRUE(WaitForLines(nMark, 1));
    EXPECT_EQ(LinesSince(nMark), std::vector<SLogLine>{ClientLine("Alice", 9, strText)});
    const std::vector<QByteArray> vecHistory = HistoryTexts(RecordOf(*pAlice));
    ASSERT_EQ(vecHistory.size(), 2u);
    EXPECT_EQ(vecHistory.back(), strText);
    EXPECT_EQ(RecordOf(*pBob)->m_lstMessages.size(), nBobHistory);
    EXPECT_EQ(m_pServer->GetMessageCount(), nCount + 1);
    ExpectQuiet({pAlice.get(), pBob.get(), pCarol.get()});
}

INSTANTIATE_TEST_SUITE_P(
    TextSizes, CRelayTest,
    ::testing::Values(SRelayCase{"Empty", 0, "00"}, SRelayCase{"Short", 5, "05"},
                      SRelayCase{"LongestOneByteLength", 254, "fe"},
                      SRelayCase{"ShortestTwoByteLength", 255, "ffff00"},
                      SRelayCase{"OverOneBuffer", 5000, "ff8813"},
                      SRelayCase{"LongestTwoByteLength", 65533, "fffdff"},
                      SRelayCase{"ShortestFourByteLength", 65534, "ffffffFEFF0000"},
                      SRelayCase{"Seventy000", 70000, "ffffff70110100"}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

// Texts that arrive as 16-bit characters are matched and relayed in the 8-bit code page.
TEST_F(CExchangeTest, WideStringsAreRelayedAsEightBit)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    const std::size_t nMark = Mark();
    auto wide = [](const QString& text) {
        QByteArray out = QByteArray::fromHex("fffeff");
        out.append(char(text.size()));
        for (const QChar c : text) {
            out.append(char(c.unicode() & 0xFF));
            out.append(char(c.unicode() >> 8));
        }
        return out;
    };
    QByteArray raw = wide(QStringLiteral("Alice"));
    CComData::AppendInt(raw, 4);
    raw += wide(QString::fromUtf8("caf\u00e9 \u20ac \u4e2d"));
    CComData::AppendInt(raw, COM_CHAT);
    raw += QByteArray::fromHex("00"
                               "00000000"
                               "00000000");
    pAlice->SendRaw(raw);
    const CComData expected = ClientMessage(COM_CHAT, "Alice", 4, "caf\xe9 \x80 ?");
    EXPECT_EQ(pBob->Next(), expected);
    EXPECT_EQ(pBob->LastRaw(), expected.Encode());
    ASSERT_TRUE(WaitForLines(nMark, 1));
    EXPECT_EQ(LinesSince(nMark), std::vector<SLogLine>{ClientLine("Alice", 4, "caf\xe9 \x80 ?")});
}

struct SPrivateCase
{
    const char* m_pszLabel;
    QByteArray m_strText;
    int m_nRecipient; // member index, -1 for nobody
    QByteArray m_strBody;
};

void PrintTo(const SPrivateCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CPrivateTest : public CExchangeTest, public ::testing::WithParamInterface<SPrivateCase>
{
};

// The recipient is the text before the first colon, the body starts two characters after it.
// Every private message is logged in full; none enters a history.
TEST_P(CPrivateTest, PrivateMessageReachesOnlyItsRecipient)
{
    const SPrivateCase& row = GetParam();
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pAnon = Connect();
    auto pCarol = Join("Carol", 3);
    const std::vector<CTestClient*> vecMembers{pAlice.get(), pBob.get(), pAnon.get(), pCarol.get()};
    const int nCount = m_pServer->GetMessageCount();
    const std::size_t nMark = Mark();

    CComData msg = ClientMessage(COM_PRIVATE, "Alice", 8, row.m_strText);
    msg.m_strAddress = "ignored";
    msg.m_nPort = 1;
    msg.m_nSocket = 2;
    pAlice->Send(msg);
    if (row.m_nRecipient >= 0) {
        EXPECT_EQ(vecMembers[row.m_nRecipient]->Next(),
                  ClientMessage(COM_PRIVATE, "Alice", 8, row.m_strBody));
    }
    ASSERT_TRUE(WaitForLines(nMark, 1));
    EXPECT_EQ(LinesSince(nMark), std::vector<SLogLine>{ClientLine("Alice", 8, row.m_strText)});
    EXPECT_EQ(m_pServer->GetMessageCount(), nCount);
    ExpectQuiet({pAlice.get(), pBob.get(), pAnon.get(), pCarol.get()});
}

INSTANTIATE_TEST_SUITE_P(
    Recipients, CPrivateTest,
    ::testing::Values(SPrivateCase{"Greeting", "Bob: hi", 1, "hi"},
                      SPrivateCase{"NoBlankAfterColon", "Bob:hi", 1, "i"},
                      SPrivateCase{"EmptyBody", "Bob: ", 1, ""},
                      SPrivateCase{"NothingAfterColon", "Bob:", 1, ""},
                      SPrivateCase{"FirstColonCounts", "Carol: a: b", 3, "a: b"},
                      SPrivateCase{"ToOneself", "Alice: memo", 0, "memo"},
                      SPrivateCase{"UnknownRecipient", "Dave: hi", -1, ""},
                      SPrivateCase{"NamesAreCaseSensitive", "bob: hi", -1, ""},
                      // Without a colon the recipient is the empty name: the waiting connection.
                      SPrivateCase{"NoColon", "hello", 2, "ello"},
                      SPrivateCase{"EmptyRecipient", ": hi", 2, "hi"}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

// Lines for everybody and a private message handled in one turn reach each member in the
// order they were sent, the sender getting only what is not its own.
TEST_F(CExchangeTest, LinesAndPrivateMessagesOfOneTurnKeepTheirOrder)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pCarol = Join("Carol", 3);

    const CComData first = ClientMessage(COM_CHAT, "Alice", 1, "first");
    const CComData toBob = ClientMessage(COM_PRIVATE, "Alice", 1, "Bob: between");
    const CComData second = ClientMessage(COM_CHAT, "Alice", 1, "second");
    const CComData fromCarol = ClientMessage(COM_CHAT, "Carol", 3, "from Carol");
    pAlice->SendRaw(first.Encode() + toBob.Encode() + second.Encode() +
                    ClientMessage(COM_PRIVATE, "Alice", 1, "Alice: memo").Encode());
    pCarol->Send(fromCarol);

    // Carol's line may be handled before or after Alice's burst, never inside it.
    const auto expectBurst = [](CTestClient& client, const std::vector<CComData>& vecBurst,
                                const std::optional<CComData>& other) {
        std::vector<CComData> vecGot;
        const std::size_t nWanted = vecBurst.size() + (other ? 1 : 0);
        for (std::size_t i = 0; i < nWanted; ++i) {
            const std::optional<CComData> msg = client.Next();
            ASSERT_TRUE(msg) << "message " << i;
            vecGot.push_back(*msg);
        }
        if (other) {
            const auto it = std::find(vecGot.begin(), vecGot.end(), *other);
            ASSERT_NE(it, vecGot.end());
            EXPECT_TRUE(it == vecGot.begin() || it == vecGot.end() - 1);
            vecGot.erase(it);
        }
        EXPECT_EQ(vecGot, vecBurst);
    };
    expectBurst(*pBob, {first, ClientMessage(COM_PRIVATE, "Alice", 1, "between"), second},
                fromCarol);
    expectBurst(*pCarol, {first, second}, std::nullopt);
    expectBurst(*pAlice, {ClientMessage(COM_PRIVATE, "Alice", 1, "memo")}, fromCarol);
    ExpectQuiet({pAlice.get(), pBob.get(), pCarol.get()});
}

TEST_F(CExchangeTest, SignOutTellsTheOthersAndEndsTheStream)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pAnon = Connect();
    auto pCarol = Join("Carol", 3);
    const std::size_t nMark = Mark();
    // The sign-out carries its own icon; the chat line behind it in the same write is dropped.
    pAlice->SendRaw(ClientMessage(COM_SIGNOUT, "Alice", 6).Encode() +
                    ClientMessage(COM_CHAT, "Alice", 1, "too late").Encode());
    EXPECT_TRUE(pAlice->WaitClosed());
    for (CTestClient* pClient : {pBob.get(), pAnon.get(), pCarol.get()}) {
        EXPECT_EQ(pClient->Next(), Left("Alice"));
        EXPECT_EQ(pClient->Next(), UserLeft("Alice"));
    }
    ASSERT_TRUE(WaitForLines(nMark, 1));
    EXPECT_EQ(LinesSince(nMark), std::vector<SLogLine>{ServerLine(
                                     "Alice", 6, "Disconnected from server. (Sign out)")});
    EXPECT_EQ(m_pServer->GetClientCount(), 3);
    EXPECT_EQ(m_routes.m_vecRefreshes.back(), (std::vector<QByteArray>{"Bob", "", "Carol"}));
    EXPECT_EQ(m_pServer->GetMessageCount(), SumOfHistories(*m_pServer));
    ExpectQuiet({pBob.get(), pAnon.get(), pCarol.get()});
    EXPECT_EQ(LinesSince(nMark).size(), 1u);
}

// The empty name is the registered name of a waiting connection, so its sign-out counts.
TEST_F(CExchangeTest, WaitingConnectionSignsOutUnderTheEmptyName)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pAnon = Connect();
    const std::size_t nMark = Mark();
    pAnon->Send(ClientMessage(COM_SIGNOUT, "", 0));
    EXPECT_TRUE(pAnon->WaitClosed());
    EXPECT_EQ(pAlice->Next(), UserLeft(""));
    ASSERT_TRUE(WaitForLines(nMark, 1));
    EXPECT_EQ(LinesSince(nMark),
              std::vector<SLogLine>{ServerLine("", 0, "Disconnected from server. (Sign out)")});
    EXPECT_TRUE(WaitForClientCount(1));
    ExpectQuiet({pAlice.get()});
}

struct SCutCase
{
    const char* m_pszLabel;
    qsizetype m_nPiece; // bytes per write; 0 for everything in one write
};

void PrintTo(const SCutCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CCutTest : public CExchangeTest, public ::testing::WithParamInterface<SCutCase>
{
};

// However the stream is cut, every message is read whole and handled in arrival order.
TEST_P(CCutTest, MessagesSurviveAnySegmentation)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    const CComData first = ClientMessage(COM_CHAT, "Alice", 1, "first");
    const CComData second = ClientMessage(COM_CHAT, "Alice", 1, QByteArray(300, 's'));
    const QByteArray stream =
        first.Encode() + second.Encode() + ClientMessage(COM_SIGNOUT, "Alice", 1).Encode();
    const qsizetype nPiece = GetParam().m_nPiece > 0 ? GetParam().m_nPiece : stream.size();
    for (qsizetype n = 0; n < stream.size(); n += nPiece) {
        pAlice->SendRaw(stream.mid(n, nPiece));
        PumpEvents(0); // let the server read this piece on its own
    }
    EXPECT_EQ(pBob->Next(), first);
    EXPECT_EQ(pBob->Next(), second);
    EXPECT_EQ(pBob->Next(), Left("Alice"));
    EXPECT_EQ(pBob->Next(), UserLeft("Alice"));
    EXPECT_TRUE(pAlice->WaitClosed());
    ExpectQuiet({pBob.get()});
}

INSTANTIATE_TEST_SUITE_P(Pieces, CCutTest,
                         ::testing::Values(SCutCase{"OneWrite", 0}, SCutCase{"ByteByByte", 1},
                                           SCutCase{"ThreeBytes", 3},
                                           SCutCase{"TwoHundredBytes", 200}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

// What arrives behind a sign-in in the same read waits for the pause after the welcome and is
// handled after the join notice and the user lists.
TEST_F(CExchangeTest, MessageBehindSignInIsHandledAfterThePause)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Connect();
    const std::size_t nMark = Mark();
    const CComData line = ClientMessage(COM_CHAT, "Bob", 2, "right behind");
    pBob->SendRaw(ClientMessage(COM_SIGNIN, "Bob", 2).Encode() + line.Encode());
    EXPECT_EQ(pBob->Next(), Welcome("Bob"));
    EXPECT_EQ(pBob->Next(), UserEntry("Alice", 1));
    EXPECT_EQ(pAlice->Next(), Joined("Bob", 2));
    EXPECT_EQ(pAlice->Next(), UserEntry("Bob", 2));
    EXPECT_EQ(pAlice->Next(), line);
    ASSERT_TRUE(WaitForLines(nMark, 2));
    EXPECT_EQ(LinesSince(nMark),
              (std::vector<SLogLine>{ServerLine("Bob", 2, "Connected to server. (Sign in)"),
                                     ClientLine("Bob", 2, "right behind")}));
    EXPECT_EQ(HistoryTexts(RecordOf(*pBob)),
              (std::vector<QByteArray>{"Bob joinned US!", "right behind"}));
    ExpectQuiet({pAlice.get(), pBob.get()});
}

TEST_F(CExchangeTest, KickClosesTheUserAndTellsTheOthers)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pCarol = Join("Carol", 3);
    const int nAliceHistory = static_cast<int>(RecordOf(*pAlice)->m_lstMessages.size());
    const std::size_t nMark = Mark();
    m_pServer->KickClient("Bob");
    // A line sent during the pause that precedes the kick notice is handled after it.
    const CComData line = ClientMessage(COM_CHAT, "Alice", 1, "bye Bob");
    pAlice->Send(line);
    EXPECT_EQ(pBob->Next(), ClosedByServer());
    EXPECT_TRUE(pBob->WaitClosed());
    EXPECT_EQ(pAlice->Next(), UserLeft("Bob"));
    EXPECT_EQ(pAlice->Next(), Kicked("Bob"));
    EXPECT_EQ(pCarol->Next(), UserLeft("Bob"));
    EXPECT_EQ(pCarol->Next(), Kicked("Bob"));
    EXPECT_EQ(pCarol->Next(), line);
    ASSERT_TRUE(WaitForLines(nMark, 2));
    EXPECT_EQ(LinesSince(nMark),
              (std::vector<SLogLine>{ServerLine("Server", -1, "Bob: Connection closed by server."),
                                     ClientLine("Alice", 1, "bye Bob")}));
    EXPECT_EQ(m_routes.m_vecRefreshes.back(), (std::vector<QByteArray>{"Alice", "Carol"}));
    EXPECT_EQ(m_pServer->GetClientCount(), 2);
    // The kick notice has no origin, so only Alice's own line entered her history.
    EXPECT_EQ(static_cast<int>(RecordOf(*pAlice)->m_lstMessages.size()), nAliceHistory + 1);
    EXPECT_EQ(RecordOf(*pCarol)->m_lstMessages.size(), 1);

    const std::size_t nMark2 = Mark();
    m_pServer->KickClient("Nobody");
    m_pServer->KickClient("bob");
    ExpectQuiet({pAlice.get(), pCarol.get()});
    EXPECT_EQ(LinesSince(nMark2), std::vector<SLogLine>{});
}

TEST_F(CExchangeTest, OperatorPrivateMessage)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    const int nCount = m_pServer->GetMessageCount();
    const std::size_t nMark = Mark();
    m_pServer->SendPrivate("Bob", "psst");
    m_pServer->SendPrivate("Nobody", "lost");
    EXPECT_EQ(pBob->Next(), FromServer(COM_PRIVATE, -1, "psst"));
    ExpectQuiet({pAlice.get(), pBob.get()});
    EXPECT_EQ(m_pServer->GetMessageCount(), nCount);
    // The frame logs the operator's message; the listener does not.
    EXPECT_EQ(LinesSince(nMark), std::vector<SLogLine>{});
}

struct SStopCase
{
    const char* m_pszLabel;
    bool m_bDeleteListener; // otherwise CloseAll on a listener that keeps running
};

void PrintTo(const SStopCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CStopTest : public CExchangeTest, public ::testing::WithParamInterface<SStopCase>
{
};

// Each connection gets its closing message and its own log line, in connection order, and
// nobody hears leave notices.
TEST_P(CStopTest, ClosingEveryConnection)
{
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pAnon = Connect();
    const std::size_t nMark = Mark();
    if (GetParam().m_bDeleteListener)
        m_pServer.reset();
    else
        m_pServer->CloseAll();
    for (CTestClient* pClient : {pAlice.get(), pBob.get(), pAnon.get()}) {
        EXPECT_EQ(pClient->Next(), ClosedByServer());
        EXPECT_TRUE(pClient->WaitClosed());
    }
    EXPECT_EQ(
        LinesSince(nMark),
        (std::vector<SLogLine>{ServerLine("Server", -1, "Alice: Connection closed by server."),
                               ServerLine("Server", -1, "Bob: Connection closed by server."),
                               ServerLine("Server", -1, ": Connection closed by server.")}));
    if (GetParam().m_bDeleteListener) {
        EXPECT_EQ(m_routes.m_vecRefreshes.back(), std::vector<QByteArray>{});
        CTestClient late(m_nPort);
        EXPECT_FALSE(late.IsConnected());
        return;
    }
    EXPECT_EQ(m_pServer->GetClientCount(), 0);
    EXPECT_EQ(m_pServer->GetClients(), nullptr);
    EXPECT_EQ(m_pServer->GetMessageCount(), 0);
    m_vecMembers.clear();
    auto pLate = Join("Late", 1);
    EXPECT_EQ(m_pServer->GetMessageCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, CStopTest,
                         ::testing::Values(SStopCase{"DeleteListener", true},
                                           SStopCase{"CloseAll", false}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });
