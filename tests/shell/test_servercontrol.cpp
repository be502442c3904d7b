// Start and Stop Server through the window: the port check, the logs, the stop question, the
// bar and the panes.

#include "tests/shell/ShellFixture.h"

#include "platform/ResourceIds.h"
#include "platform/gui/CCommandSet.h"
#include "platform/gui/CUpDownField.h"
#include "shell/CParametersBar.h"
#include "shell/CServerControl.h"
#include "shell/CStatusPanes.h"
#include "views/CClientsComView.h"
#include "views/CServerComView.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTcpServer>

#include <iostream>
#include <optional>

namespace {

const QByteArray kOffline = ServerLine("Server shutdown and offline!");

QByteArray StartedLine(quint16 nPort)
{
    return ServerLine("Server started and online on port " + QByteArray::number(nPort) + "!");
}

QByteArray ClosedLine(const QByteArray& strName)
{
    return ServerLine(strName + ": Connection closed by server.");
}

// Reads what the server sent until the stream ends; the kind of the last message.
qint32 LastKindBeforeEnd(CTestClient& client)
{
    qint32 nKind = 0;
    while (const std::optional<CComData> msg = client.Next())
        nKind = msg->m_nType;
    return client.AtEnd() ? nKind : -1;
}

} // namespace

class ServerControl : public CShellTest
{
protected:
    // Puts a line in each log, so that what a start empties can be seen.
    void FillLogs()
    {
        Frame().ShowServerEvent(0, "Server", -1, "earlier server line");
        Frame().ShowClientEvent(0, "Alice", 1, "earlier chat line");
    }

    // The commands, the bar and the panes of a stopped or a running server. After a stop the
    // limit field is enabled too, whatever the box shows; before the first start it follows
    // the box.
    void ExpectState(bool bRunning, bool bStoppedOnce = true)
    {
        EXPECT_EQ(Frame().IsRunning(), bRunning);
        EXPECT_EQ(Frame().Server().IsRunning(), bRunning);
        EXPECT_EQ(Command(ID_START_SERVER)->isEnabled(), !bRunning);
        EXPECT_EQ(Command(ID_STOP_SERVER)->isEnabled(), bRunning);
        CParametersBar& bar = *Parameters();
        EXPECT_EQ(bar.PortField()->isEnabled(), !bRunning);
        EXPECT_EQ(bar.MaxCheck()->isEnabled(), !bRunning);
        EXPECT_EQ(bar.MaxField()->isEnabled(),
                  bStoppedOnce ? !bRunning : bar.MaxCheck()->isChecked());
        CStatusPanes& panes = *Panes();
        EXPECT_EQ(panes.StatePane()->text(), bRunning ? "Online" : "Offline");
        EXPECT_EQ(panes.StatePane()->frameShadow(), bRunning ? QFrame::Sunken : QFrame::Raised);
        if (!bRunning) {
            EXPECT_EQ(panes.ClientsPane()->text(), "0 Client's");
            EXPECT_EQ(panes.ComPane()->text(), "0 Com");
        }
    }

    std::vector<QByteArray> ServerLog() { return LogLines(*ServerLogView()); }
    std::vector<QByteArray> ClientsLog() { return LogLines(*ClientsLogView()); }
};

TEST_F(ServerControl, PortOutsideTheRangeOrNotANumberIsRefused)
{
    const char* const arrTexts[] = {"1499", "65001", "0", "-1600", "abc", "", "15 00"};
    const QString strMessage = "Invalid port number.\nValid range is between 1500 and 65000.";
    CParametersBar& bar = *Parameters();
    auto* pEdit = bar.PortField()->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    FillLogs();
    const std::vector<QByteArray> vecServerBefore = ServerLog();
    const std::vector<QByteArray> vecClientsBefore = ClientsLog();
    for (const char* pszText : arrTexts) {
        SCOPED_TRACE(pszText);
        m_vecErrors.clear();
        pEdit->setText(QString::fromLatin1(pszText));
        const unsigned nPort = bar.GetPort();
        EXPECT_TRUE(nPort < 1500 || nPort > 65000) << nPort;
        Command(ID_START_SERVER)->trigger();
        EXPECT_EQ(m_vecErrors, std::vector<QString>{strMessage});
        ExpectState(false, false);
        EXPECT_EQ(ServerLog(), vecServerBefore);
        EXPECT_EQ(ClientsLog(), vecClientsBefore);
    }
}

TEST_F(ServerControl, PortsAtTheEndsOfTheRangeStart)
{
    for (const quint16 nPort : {quint16(1500), quint16(65000)}) {
        SCOPED_TRACE(nPort);
        if (!IsPortFree(nPort)) {
            std::cout << "port " << nPort << " is in use here; not tried\n";
            continue;
        }
        FillLogs();
        StartOn(nPort);
        if (!Frame().IsRunning() && !IsPortFree(nPort)) {
            std::cout << "port " << nPort << " was taken meanwhile; not tried\n";
            continue;
        }
        EXPECT_TRUE(m_vecErrors.empty());
        ExpectState(true);
        EXPECT_EQ(Frame().Server().Port(), nPort);
        EXPECT_EQ(ServerLog(), std::vector<QByteArray>{StartedLine(nPort)});
        EXPECT_TRUE(ClientsLog().empty());
        Command(ID_STOP_SERVER)->trigger();
        ExpectState(false);
    }
}

TEST_F(ServerControl, BusyPortLeavesTheServerStopped)
{
    QTcpServer blocker;
    const quint16 nPort = FreePort();
    ASSERT_TRUE(blocker.listen(QHostAddress::AnyIPv4, nPort));
    FillLogs();
    StartOn(nPort);
    ExpectState(false, false);
    EXPECT_TRUE(m_vecErrors.empty());
    EXPECT_TRUE(m_vecAsked.empty());
    EXPECT_EQ(ServerLog(), std::vector<QByteArray>{kOffline});
    EXPECT_TRUE(ClientsLog().empty());

    // Once the port is free again the next start succeeds.
    blocker.close();
    Command(ID_START_SERVER)->trigger();
    ExpectState(true);
    EXPECT_EQ(ServerLog(), std::vector<QByteArray>{StartedLine(nPort)});
}

TEST_F(ServerControl, StopWithoutClientsAsksNothing)
{
    const quint16 nPort = FreePort();
    StartOn(nPort);
    ExpectState(true);
    // Start is disabled while running: triggering it again changes nothing.
    Command(ID_START_SERVER)->trigger();
    EXPECT_EQ(ServerLog(), std::vector<QByteArray>{StartedLine(nPort)});

    Command(ID_STOP_SERVER)->trigger();
    EXPECT_TRUE(m_vecAsked.empty());
    ExpectState(false);
    EXPECT_EQ(ServerLog(), (std::vector<QByteArray>{StartedLine(nPort), kOffline}));
    EXPECT_TRUE(Frame().StopServer()); // nothing left to stop, nothing logged
    EXPECT_EQ(ServerLog(), (std::vector<QByteArray>{StartedLine(nPort), kOffline}));
}

TEST_F(ServerControl, StopWithClientsAsksWithTheirCount)
{
    StartOn(FreePort());
    ASSERT_TRUE(Frame().IsRunning());
    // Three connections in this order, the second never signs in.
    const auto pAlice = Connect("Alice", 2);
    const auto pAnonymous = Connect(QByteArray());
    const auto pBob = Connect("Bob", 5);
    ASSERT_TRUE(pAlice && pAnonymous && pBob);
    // Alice's chat line and the two join notices are history lines.
    pAlice->Send(CComData(COM_CHAT, "Alice", 2, "hello"));
    ASSERT_TRUE(PumpUntil([&] { return !ClientsLog().empty(); }));
    RefreshStates();
    CStatusPanes& panes = *Panes();
    EXPECT_EQ(panes.ClientsPane()->text(), "3 Client's");
    EXPECT_EQ(panes.ComPane()->text(), "3 Com");
    EXPECT_EQ(Frame().Server().Counts().m_nMessages, 3);
    ExpectState(true);

    // No: nothing changes.
    m_bAnswer = false;
    const std::vector<QByteArray> vecBefore = ServerLog();
    Command(ID_STOP_SERVER)->trigger();
    EXPECT_EQ(m_vecAsked, std::vector<int>{3});
    ExpectState(true);
    EXPECT_EQ(ServerLog(), vecBefore);
    EXPECT_EQ(Frame().Server().Counts().m_nClients, 3);

    // Yes: the offline line, then one closing line per connection in connection order.
    m_bAnswer = true;
    Command(ID_STOP_SERVER)->trigger();
    EXPECT_EQ(m_vecAsked, (std::vector<int>{3, 3}));
    ExpectState(false); // the panes fall back to 0 at once
    std::vector<QByteArray> vecExpected = vecBefore;
    vecExpected.insert(vecExpected.end(),
                       {kOffline, ClosedLine("Alice"), ClosedLine(""), ClosedLine("Bob")});
    EXPECT_EQ(ServerLog(), vecExpected);
    for (CTestClient* pClient : {pAlice.get(), pAnonymous.get(), pBob.get()})
        EXPECT_EQ(LastKindBeforeEnd(*pClient), COM_CLOSED);
}

TEST_F(ServerControl, StartUsesTheLimitOfTheBar)
{
    CParametersBar& bar = *Parameters();
    bar.MaxCheck()->click();
    bar.MaxField()->setValue(1);
    StartOn(FreePort());
    ASSERT_TRUE(Frame().IsRunning());
    const auto pFirst = Connect("Alice");
    ASSERT_TRUE(pFirst);
    CTestClient second(Frame().Server().Port());
    EXPECT_EQ(LastKindBeforeEnd(second), COM_CLOSED);
    EXPECT_EQ(Frame().Server().Counts().m_nClients, 1);
    // The service reports from its own thread; the line may arrive after the close.
    const QByteArray strRefused = ServerLine("Client connection refused. Max clients reached.");
    PumpUntil([&] { return ServerLog().back() == strRefused; });
    EXPECT_EQ(ServerLog().back(), strRefused);
}

// The window listens where the settings say, IPv6 included, and its users carry the peer's
// IPv6 address for the user details; closing the window leaves the setting as it was.
TEST_F(ServerControl, StartListensOnTheSavedAddresses)
{
    if (!HasIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback here";
    Settings().WriteList(Setting::ListenAddress, {QStringLiteral("::1")});
    StartOn(FreePort());
    ASSERT_TRUE(Frame().IsRunning());
    const quint16 nPort = Frame().Server().Port();
    CTestClient client6(nPort, 0, true);
    ASSERT_EQ(client6.Next().value_or(CComData()).m_nType, COM_SIGNIN);
    CTestClient client4(nPort);
    EXPECT_FALSE(client4.IsConnected());
    const UserSnapshots users = Frame().Server().Users();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].m_strAddress, "::1");
    EXPECT_EQ(users[0].m_nPort, client6.LocalPort());
    DestroyFrame();
    OpenFrame();
    EXPECT_EQ(Settings().GetList(Setting::ListenAddress), QStringList{QStringLiteral("::1")});
}

// A ListenAddress with an item that is no address keeps the server stopped and says which
// item: it must not fall back to listening on every interface.
TEST_F(ServerControl, MistypedListenAddressKeepsTheServerStopped)
{
    Settings().WriteList(Setting::ListenAddress,
                         {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.300")});
    StartOn(FreePort());
    EXPECT_FALSE(Frame().IsRunning());
    ASSERT_EQ(m_vecErrors.size(), 1u);
    EXPECT_EQ(m_vecErrors[0], QStringLiteral("The setting ListenAddress holds '127.0.0.300', which "
                                             "is not an IPv4 or IPv6 address.\nThe server was "
                                             "not started."));
}

TEST_F(ServerControl, ExitStopsTheServerUnlessTheOperatorDeclines)
{
    struct SCase
    {
        const char* m_pszName;
        bool m_bClient;
        bool m_bAnswer;
        bool m_bClosed;
    };
    const SCase arrCases[] = {
        {"no clients", false, false, true},
        {"client, answer No", true, false, false},
        {"client, answer Yes", true, true, true},
    };
    for (const SCase& c : arrCases) {
        SCOPED_TRACE(c.m_pszName);
        DestroyFrame();
        QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
        OpenFrame();
        m_vecAsked.clear();
        m_bAnswer = c.m_bAnswer;
        const quint16 nPort = FreePort();
        StartOn(nPort);
        ASSERT_TRUE(Frame().IsRunning());
        const auto pAlice = c.m_bClient ? Connect("Alice") : nullptr;
        const std::vector<QByteArray> vecBefore = ServerLog();

        Command(ID_APP_EXIT)->trigger();
        EXPECT_EQ(m_vecAsked, c.m_bClient ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(Frame().isVisible(), !c.m_bClosed);
        EXPECT_EQ(Frame().IsRunning(), !c.m_bClosed);
        EXPECT_EQ(Frame().Server().IsRunning(), !c.m_bClosed);
        std::vector<QByteArray> vecExpected = vecBefore;
        if (c.m_bClosed) {
            vecExpected.push_back(kOffline);
            if (c.m_bClient)
                vecExpected.push_back(ClosedLine("Alice"));
            EXPECT_TRUE(IsPortFree(nPort));
            if (pAlice) {
                EXPECT_EQ(LastKindBeforeEnd(*pAlice), COM_CLOSED);
            }
        }
        EXPECT_EQ(ServerLog(), vecExpected);
        // The closing sequence saves the placement only when the window closes.
        EXPECT_EQ(Settings().GetProfileBinary("Settings", "WindowPos").isEmpty(), !c.m_bClosed);
    }
}

// Each log keeps the rows its setting allows, newest first; the server log says once that the
// oldest rows are dropped.
TEST_F(ServerControl, FullLogDropsItsOldestRowsAndSaysSoOnce)
{
    Settings().WriteInt(Setting::MaxLogRows, 10);
    DestroyFrame();
    OpenFrame();
    const QByteArray strNotice =
        ServerLine("Log limit of 10 rows reached: the oldest rows are dropped.");
    for (int nRound = 0; nRound < 2; ++nRound) {
        for (int i = 0; i < 25; ++i)
            Frame().ShowClientEvent(0, "Alice", 1, "line " + QByteArray::number(nRound * 25 + i));
        PumpFor(20);
    }
    std::vector<QByteArray> vecExpected;
    for (int i = 40; i < 50; ++i)
        vecExpected.push_back("Alice|1|line " + QByteArray::number(i));
    EXPECT_EQ(ClientsLog(), vecExpected);
    EXPECT_EQ(ServerLog(), std::vector<QByteArray>{strNotice});
}
