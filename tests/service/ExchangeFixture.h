#pragma once

#include "service/CClientRecord.h"
#include "service/CClosingConnections.h"
#include "service/CComData.h"
#include "service/CServerSocket.h"
#include "service/IServiceRoutes.h"
#include "tests/support/CTestClient.h"
#include "tests/support/ServerMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// One call of a log route, as the front end would show it.
struct SLogLine
{
    enum class ELog
    {
        Server,
        Clients
    };
    ELog m_eLog;
    QByteArray m_strName;
    int m_nIcon;
    QByteArray m_strText;

    bool operator==(const SLogLine&) const = default;
};

inline SLogLine ServerLine(const QByteArray& strName, int nIcon, const QByteArray& strText)
{
    return {SLogLine::ELog::Server, strName, nIcon, strText};
}
inline SLogLine ClientLine(const QByteArray& strName, int nIcon, const QByteArray& strText)
{
    return {SLogLine::ELog::Clients, strName, nIcon, strText};
}
void PrintTo(const SLogLine& line, std::ostream* pOut);

// Routes that remember every call: both logs in one sequence, and the names the registry held
// at each users-list refresh.
class CRecordingRoutes : public IServiceRoutes
{
public:
    void ShowServerEvent(std::time_t, const QByteArray& strName, int nIcon,
                         const QByteArray& strText) override
    {
        m_vecLines.push_back(ServerLine(strName, nIcon, strText));
    }
    void ShowClientEvent(std::time_t, const QByteArray& strName, int nIcon,
                         const QByteArray& strText) override
    {
        m_vecLines.push_back(ClientLine(strName, nIcon, strText));
    }
    void RefreshUsers(const UserSnapshots& vecUsers) override
    {
        std::vector<QByteArray> vecNames;
        for (const SUserSnapshot& user : vecUsers)
            vecNames.push_back(user.m_strName);
        m_vecRefreshes.push_back(std::move(vecNames));
    }

    std::vector<SLogLine> m_vecLines;
    std::vector<std::vector<QByteArray>> m_vecRefreshes;
};

// A message as a client composes it (trailing fields empty).
CComData ClientMessage(qint32 nType, const QByteArray& strName, int nIcon,
                       const QByteArray& strText = {});

// A server on an ephemeral port with recording routes, and the connected test clients in
// registry order, so that sign-ins can be checked against what every member must receive.
class CExchangeTest : public ::testing::Test
{
protected:
    void TearDown() override;

    void StartServer(int nMaxClients = -1, SServiceLimits limits = {});

    // Connects and checks the greeting; the client becomes a member that has not signed in.
    std::unique_ptr<CTestClient> Connect(int nReceiveBuffer = 0);
    // Signs a member in and checks the welcome, the join notices and every user list.
    void SignIn(CTestClient& client, const QByteArray& strName, int nIcon);
    // Checks what every member receives for a sign-in the member has already sent (the log
    // line is left to the caller).
    void ExpectSignedIn(CTestClient& client, const QByteArray& strName, int nIcon);
    std::unique_ptr<CTestClient> Join(const QByteArray& strName, int nIcon);
    // The member has left the registry (sign-out, kick, drop).
    void Forget(const CTestClient& client);

    // Lines logged since a mark.
    std::size_t Mark() const { return m_routes.m_vecLines.size(); }
    std::vector<SLogLine> LinesSince(std::size_t nMark) const;
    bool WaitForLines(std::size_t nMark, std::size_t nCount);
    bool WaitForClientCount(int nCount);

    // The registry entry of a client, found by its port.
    CClientRecord* RecordOf(const CTestClient& client) const;

    // No message arrives and no connection ends on any of the given clients for a while.
    static void ExpectQuiet(std::initializer_list<CTestClient*> clients);

    CRecordingRoutes m_routes;
    CClosingConnections m_closing; // outlives the server
    std::unique_ptr<CServerSocket> m_pServer;
    quint16 m_nPort = 0;

    struct SMember
    {
        CTestClient* m_pClient;
        QByteArray m_strName;
        int m_nIcon;
    };
    std::vector<SMember> m_vecMembers;
};
