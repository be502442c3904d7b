/*
 * Drives a real server and its test clients from one fixture, checking what each connection
 * receives against a local model of the registry. StartServer has to run first, since Connect uses
 * the port it stores; Connect then appends a member, and a sign-in fills in that member's name and
 * icon. The expected join notices and user lists are computed from this member list, so it has to
 * stay in the server's registry order. Log checks take a mark before an action, pump events until
 * enough lines exist, then compare everything logged since.
 */
#include "tests/service/ExchangeFixture.h"

#include "service/CClientSocket.h"

#include <algorithm>

// GoogleTest calls this when a comparison fails; only the first 100 bytes of the text are printed,
// so large messages don't flood the report.
void PrintTo(const SLogLine& line, std::ostream* pOut)
{
    *pOut << (line.m_eLog == SLogLine::ELog::Server ? "[server] " : "[clients] ") << "\""
          << line.m_strName.toStdString() << "\", icon " << line.m_nIcon << ", \""
          << line.m_strText.left(100).toStdString() << "\"";
}

CComData ClientMessage(qint32 nType, const QByteArray& strName, int nIcon,
                       const QByteArray& strText)
{
    return CComData(nType, strName, nIcon, strText);
}

void CExchangeTest::TearDown()
{
    m_vecMembers.clear();
    m_pServer.reset();
    // Closed connections linger until their peers have read the last bytes.
    PumpUntil([this] { return m_closing.IsEmpty(); });
}

void CExchangeTest::StartServer(int nMaxClients, SServiceLimits limits)
{
    // Port 0 makes the system pick a free port, which is read back below. A failed ASSERT leaves
    // only this function, not the calling test.
    m_pServer = std::make_unique<CServerSocket>(&m_routes, limits, &m_closing);
    ASSERT_TRUE(m_pServer->StartListening(0, nMaxClients));
    m_nPort = m_pServer->serverPort();
    ASSERT_NE(m_nPort, 0);
}

std::unique_ptr<CTestClient> CExchangeTest::Connect(int nReceiveBuffer)
{
    auto pClient = std::make_unique<CTestClient>(m_nPort, nReceiveBuffer);
    EXPECT_TRUE(pClient->IsConnected());
    EXPECT_EQ(pClient->Next(), Expect::Greeting());
    // Until it signs in, the member has an empty name and icon 0, and other users' lists are
    // expected to show it that way.
    m_vecMembers.push_back({pClient.get(), {}, 0});
    return pClient;
}

void CExchangeTest::SignIn(CTestClient& client, const QByteArray& strName, int nIcon)
{
    const std::size_t nMark = Mark();
    client.Send(ClientMessage(COM_SIGNIN, strName, nIcon));
    ExpectSignedIn(client, strName, nIcon);
    EXPECT_TRUE(WaitForLines(nMark, 1));
    EXPECT_EQ(LinesSince(nMark),
              std::vector<SLogLine>{ServerLine(strName, nIcon, "Connected to server. (Sign in)")});
}

void CExchangeTest::ExpectSignedIn(CTestClient& client, const QByteArray& strName, int nIcon)
{
    EXPECT_EQ(client.Next(), Expect::Welcome(strName));
    const auto it = std::find_if(m_vecMembers.begin(), m_vecMembers.end(),
                                 [&](const SMember& m) { return m.m_pClient == &client; });
    if (it == m_vecMembers.end()) {
        ADD_FAILURE() << "not a member";
        return;
    }
    // Must precede the loops below: the lists sent for this sign-in already carry the new name and
    // icon.
    it->m_strName = strName;
    it->m_nIcon = nIcon;
    for (const SMember& member : m_vecMembers) {
        if (member.m_pClient != &client) {
            EXPECT_EQ(member.m_pClient->Next(), Expect::Joined(strName, nIcon));
        }
    }
    // Every connection gets one entry for every other connection, in registry order.
    for (const SMember& target : m_vecMembers) {
        // With three members each receives two entries, six in all.
        for (const SMember& listed : m_vecMembers) {
            if (listed.m_pClient != target.m_pClient) {
                EXPECT_EQ(target.m_pClient->Next(),
                          Expect::UserEntry(listed.m_strName, listed.m_nIcon));
            }
        }
    }
}

std::unique_ptr<CTestClient> CExchangeTest::Join(const QByteArray& strName, int nIcon)
{
    std::unique_ptr<CTestClient> pClient = Connect();
    SignIn(*pClient, strName, nIcon);
    return pClient;
}

// Call this once a client has left; otherwise the next sign-in still expects messages on it and
// entries for it.
void CExchangeTest::Forget(const CTestClient& client)
{
    std::erase_if(m_vecMembers, [&](const SMember& m) { return m.m_pClient == &client; });
}

std::vector<SLogLine> CExchangeTest::LinesSince(std::size_t nMark) const
{
    const auto& vecLines = m_routes.m_vecLines;
    if (nMark >= vecLines.size())
        return {};
    return {vecLines.begin() + static_cast<std::ptrdiff_t>(nMark), vecLines.end()};
}

bool CExchangeTest::WaitForLines(std::size_t nMark, std::size_t nCount)
{
    // A minimum, not an exact count: surplus lines show up only when the caller compares
    // LinesSince.
    return PumpUntil([&] { return m_routes.m_vecLines.size() >= nMark + nCount; });
}

bool CExchangeTest::WaitForClientCount(int nCount)
{
    return PumpUntil([&] { return m_pServer->GetClientCount() == nCount; });
}

CClientRecord* CExchangeTest::RecordOf(const CTestClient& client) const
{
    const CClientList* pList = m_pServer->GetClients();
    if (!pList)
        return nullptr;
    for (const auto& pRecord : *pList) {
        // The client's local port is the peer port the server recorded, which identifies a
        // connection even before it has a name.
        if (pRecord->m_nPort == client.LocalPort())
            return pRecord.get();
    }
    return nullptr;
}

void CExchangeTest::ExpectQuiet(std::initializer_list<CTestClient*> clients)
{
    PumpFor(50);
    for (CTestClient* pClient : clients) {
        EXPECT_EQ(pClient->Queued(), 0);
        EXPECT_FALSE(pClient->AtEnd());
        if (const std::optional<CComData> msg =
                pClient->Queued() > 0 ? pClient->Next(0) : std::nullopt)
            ADD_FAILURE() << "unexpected message " << ::testing::PrintToString(*msg);
    }
}
