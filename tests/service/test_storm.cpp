// Many sign-ins at once: each one holds message handling for a moment, so the last of them
// are handled long after they arrived. Every one must still be signed in.
#include "tests/service/ExchangeFixture.h"

#include <QDeadlineTimer>

using namespace Expect;

namespace {

// Reads until the member's welcome arrives; false if the stream ends or nothing comes.
bool WaitForWelcome(CTestClient& client, const QByteArray& strName)
{
    const CComData welcome = Welcome(strName);
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const std::optional<CComData> msg = client.Next(2000);
        if (!msg)
            return false;
        if (*msg == welcome)
            return true;
    }
    return false;
}

} // namespace

// The sign-in time limit is shorter than the queue of sign-ins: a sign-in that waits unread
// because the server is holding message handling is not late.
TEST_F(CExchangeTest, StormOfSignInsLongerThanTheSignInLimit)
{
    constexpr int kClients = 40; // 40 pauses of 10 ms: far past the limit below
    SServiceLimits limits;
    limits.m_nSignInTimeoutMs = 100;
    StartServer(-1, limits);
    std::vector<std::unique_ptr<CTestClient>> vecClients;
    for (int i = 0; i < kClients; ++i)
        vecClients.push_back(Connect());
    for (int i = 0; i < kClients; ++i)
        vecClients[i]->Send(ClientMessage(COM_SIGNIN, "user" + QByteArray::number(i), i % 10));
    for (int i = 0; i < kClients; ++i) {
        EXPECT_TRUE(WaitForWelcome(*vecClients[i], "user" + QByteArray::number(i))) << "user" << i;
    }
    EXPECT_TRUE(PumpUntil([&] {
        const CClientList* pList = m_pServer->GetClients();
        return pList && std::all_of(pList->begin(), pList->end(), [](const auto& pRecord) {
                   return !pRecord->m_strName.isEmpty();
               });
    }));
    EXPECT_EQ(m_pServer->GetClientCount(), kClients);
    m_vecMembers.clear(); // what each member received was checked above
}
