// Lookups by screen name after the holder of a name renames, leaves or is removed: the name is
// free for the next user, private messages and kicks reach whoever holds it now.
#include "tests/service/ExchangeFixture.h"

using namespace Expect;

namespace {

enum class EChange
{
    Rename,
    SignOut,
    PeerCloses,
    Kick,
    RefusedRename // signs in again under a taken name: refused and removed
};

struct SNameChangeCase
{
    const char* m_pszLabel;
    EChange m_eChange;
};

void PrintTo(const SNameChangeCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

// Reads whatever the change sent until the clients fall quiet.
void Drain(std::initializer_list<CTestClient*> clients)
{
    for (CTestClient* pClient : clients) {
        while (pClient->Next(300))
            ;
    }
}

class CNameIndexTest : public CExchangeTest, public ::testing::WithParamInterface<SNameChangeCase>
{
};

} // namespace

TEST_P(CNameIndexTest, NameFollowsItsCurrentHolder)
{
    const SNameChangeCase& row = GetParam();
    StartServer();
    auto pAlice = Join("Alice", 1);
    auto pBob = Join("Bob", 2);
    auto pCarol = Join("Carol", 3);
    switch (row.m_eChange) {
    case EChange::Rename:
        SignIn(*pBob, "Robert", 6);
        break;
    case EChange::SignOut:
        pBob->Send(ClientMessage(COM_SIGNOUT, "Bob", 2));
        break;
    case EChange::PeerCloses:
        pBob->Close();
        break;
    case EChange::Kick:
        m_pServer->KickClient("Bob");
        break;
    case EChange::RefusedRename:
        pBob->Send(ClientMessage(COM_SIGNIN, "Carol", 2));
        break;
    }
    const bool bBobStays = row.m_eChange == EChange::Rename;
    if (!bBobStays) {
        Forget(*pBob);
        ASSERT_TRUE(WaitForClientCount(2));
    }
    Drain({pAlice.get(), pCarol.get()});
    if (bBobStays)
        Drain({pBob.get()});

    // The old name is free again.
    auto pNewBob = Join("Bob", 4);
    pAlice->Send(ClientMessage(COM_PRIVATE, "Alice", 1, "Bob: for the new Bob"));
    EXPECT_EQ(pNewBob->Next(), ClientMessage(COM_PRIVATE, "Alice", 1, "for the new Bob"));
    m_pServer->SendPrivate("Bob", "from the operator");
    EXPECT_EQ(pNewBob->Next(), FromServer(COM_PRIVATE, -1, "from the operator"));
    if (bBobStays) {
        // The new name reaches the renamed connection, and only it.
        pCarol->Send(ClientMessage(COM_PRIVATE, "Carol", 3, "Robert: hi"));
        EXPECT_EQ(pBob->Next(), ClientMessage(COM_PRIVATE, "Carol", 3, "hi"));
        ExpectQuiet({pAlice.get(), pBob.get(), pCarol.get(), pNewBob.get()});
    } else {
        ExpectQuiet({pAlice.get(), pCarol.get(), pNewBob.get()});
    }
    // Kicking by the old name removes the new holder, not a stale entry.
    m_pServer->KickClient("Bob");
    EXPECT_EQ(pNewBob->Next(), ClosedByServer());
    EXPECT_TRUE(pNewBob->WaitClosed());
    Forget(*pNewBob);
    EXPECT_TRUE(WaitForClientCount(bBobStays ? 3 : 2));
}

INSTANTIATE_TEST_SUITE_P(Changes, CNameIndexTest,
                         ::testing::Values(SNameChangeCase{"Rename", EChange::Rename},
                                           SNameChangeCase{"SignOut", EChange::SignOut},
                                           SNameChangeCase{"PeerCloses", EChange::PeerCloses},
                                           SNameChangeCase{"Kick", EChange::Kick},
                                           SNameChangeCase{"RefusedRename",
                                                           EChange::RefusedRename}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });
