// Where the server listens (--listen, the ListenAddress setting, IPv4 and IPv6) and the log
// lines an operator reads about connections: each one parsed for its peer and priority.
#include "service/CChatService.h"
#include "service/CComData.h"
#include "tests/headless/CServerProcess.h"
#include "tests/support/CTestClient.h"
#include "tests/support/FreePort.h"
#include "tests/support/ServerMessages.h"

#include <QHostAddress>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

constexpr int kTimeoutMs = CServerProcess::kTimeoutMs;

// The peer field as the log writes it.
QString Peer(const CTestClient& client, bool bIPv6)
{
    return (bIPv6 ? QStringLiteral("[::1]:%1") : QStringLiteral("127.0.0.1:%1"))
        .arg(client.LocalPort());
}

std::string Dump(const QList<CServerProcess::SEntry>& entries)
{
    std::string strOut;
    for (const CServerProcess::SEntry& entry : entries)
        strOut += (entry.m_strLine + u'|' + entry.m_strPeer + u'\n').toStdString();
    return strOut;
}

// The entry whose line is strLine; a null line when there is none.
CServerProcess::SEntry Find(const QList<CServerProcess::SEntry>& entries, const QString& strLine)
{
    for (const CServerProcess::SEntry& entry : entries) {
        if (entry.m_strLine == strLine)
            return entry;
    }
    return {};
}

struct SFamilyCase
{
    const char* m_pszCase;
    const char* m_pszListen;
    bool m_bIPv6;
};

void PrintTo(const SFamilyCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszCase;
}

class CListenFamilyTest : public ::testing::TestWithParam<SFamilyCase>
{
};

} // namespace

// Over IPv4 and IPv6 alike, every line about a connection names its peer: accepted, refused
// at the limit, signed in, dropped, a connection that left without signing in, signed out.
TEST_P(CListenFamilyTest, EveryConnectionLineNamesItsPeer)
{
    const SFamilyCase& row = GetParam();
    if (row.m_bIPv6 && !HasIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback here";
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    CServerProcess server;
    ASSERT_TRUE(server.Start({"--headless", "--port", QString::number(nPort), "--max-clients", "2",
                              "--listen", QString::fromLatin1(row.m_pszListen)}));
    ASSERT_TRUE(server.WaitForLine(ServerLog::Started(nPort))) << server.Stderr().toStdString();
    const QString strEndpoint = (row.m_bIPv6 ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2"))
                                    .arg(QString::fromLatin1(row.m_pszListen))
                                    .arg(nPort);
    EXPECT_TRUE(server.Lines().contains(ServerLog::Listening(server, strEndpoint, "2")));
    // Only the address asked for: the other family is not served.
    CTestClient other(nPort, 0, !row.m_bIPv6);
    EXPECT_FALSE(other.IsConnected());

    CTestClient alice(nPort, 0, row.m_bIPv6);
    ASSERT_EQ(alice.Next(kTimeoutMs), Expect::Greeting());
    alice.Send(CComData(COM_SIGNIN, "Alice", 2, {}));
    ASSERT_TRUE(
        server.WaitForLine(QStringLiteral("[server] Alice: Connected to server. (Sign in)")));
    auto pSilent = std::make_unique<CTestClient>(nPort, 0, row.m_bIPv6);
    ASSERT_EQ(pSilent->Next(kTimeoutMs), Expect::Greeting());
    CTestClient refused(nPort, 0, row.m_bIPv6);
    EXPECT_EQ(refused.Next(kTimeoutMs)->m_nType, COM_CLOSED);
    ASSERT_TRUE(server.WaitForLine(
        QStringLiteral("[server] Server: Client connection refused. Max clients reached.")));
    const QString strSilent = Peer(*pSilent, row.m_bIPv6);
    pSilent.reset();
    ASSERT_TRUE(server.WaitForLine(
        QStringLiteral("[server] Server: Connection closed before signing in.")));
    CTestClient bob(nPort, 0, row.m_bIPv6);
    ASSERT_EQ(bob.Next(kTimeoutMs), Expect::Greeting());
    bob.Send(CComData(COM_SIGNIN, "Bob", 3, {}));
    ASSERT_TRUE(server.WaitForLine(QStringLiteral("[server] Bob: Connected to server. (Sign in)")));
    // A name that claims 2 GiB is a violation: Bob is dropped.
    bob.SendRaw(QByteArray::fromHex("ffffffffffff7f"));
    ASSERT_TRUE(server.WaitForLine(
        QStringLiteral("[server] Server: Bob: Invalid message, connection closed.")));
    alice.Send(CComData(COM_SIGNOUT, "Alice", 2, {}));
    ASSERT_TRUE(
        server.WaitForLine(QStringLiteral("[server] Alice: Disconnected from server. (Sign out)")));

    const QList<CServerProcess::SEntry> entries = server.Entries();
    struct SExpected
    {
        QString m_strLine;
        QString m_strPeer;
    };
    for (const SExpected& expected : {
             SExpected{QStringLiteral("[server] Alice: Connected to server. (Sign in)"),
                       Peer(alice, row.m_bIPv6)},
             SExpected{QStringLiteral("[server] Server: Client connection refused. Max clients "
                                      "reached."),
                       Peer(refused, row.m_bIPv6)},
             SExpected{QStringLiteral("[server] Server: Connection closed before signing in."),
                       strSilent},
             SExpected{QStringLiteral("[server] Bob: Connected to server. (Sign in)"),
                       Peer(bob, row.m_bIPv6)},
             SExpected{QStringLiteral("[server] Server: Bob: Invalid message, connection closed."),
                       Peer(bob, row.m_bIPv6)},
             SExpected{QStringLiteral("[server] Alice: Disconnected from server. (Sign out)"),
                       Peer(alice, row.m_bIPv6)},
         }) {
        EXPECT_EQ(Find(entries, expected.m_strLine).m_strPeer.toStdString(),
                  expected.m_strPeer.toStdString())
            << expected.m_strLine.toStdString() << "\n"
            << Dump(entries);
    }
    // One accepted line per connection that got a greeting or a refusal, each with its peer.
    QStringList accepted;
    for (const CServerProcess::SEntry& entry : entries) {
        if (entry.m_strLine == ServerLog::Accepted())
            accepted << entry.m_strPeer;
    }
    EXPECT_EQ(accepted.join(u' ').toStdString(),
              QStringList({Peer(alice, row.m_bIPv6), strSilent, Peer(bob, row.m_bIPv6)})
                  .join(u' ')
                  .toStdString());
    // Every line carries an ISO 8601 time stamp with its UTC offset.
    for (const CServerProcess::SEntry& entry : entries)
        EXPECT_FALSE(entry.m_strTime.isEmpty()) << entry.m_strLine.toStdString();

    server.Signal(SIGTERM);
    ASSERT_EQ(server.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Families, CListenFamilyTest,
                         ::testing::Values(SFamilyCase{"IPv4", "127.0.0.1", false},
                                           SFamilyCase{"IPv6", "::1", true}),
                         [](const auto& info) { return std::string(info.param.m_pszCase); });

struct SWhereCase
{
    const char* m_pszCase;
    QByteArray m_strSettings; // after "[Settings]\n"
    QStringList m_args;       // after --headless --port N
    bool m_bIPv4Served;
    bool m_bIPv6Served;
};

void PrintTo(const SWhereCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszCase;
}

class CListenWhereTest : public ::testing::TestWithParam<SWhereCase>
{
};

// The setting and the options choose the addresses; options replace the setting.
TEST_P(CListenWhereTest, ServesTheChosenAddresses)
{
    const SWhereCase& row = GetParam();
    if (!HasIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback here";
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    CServerProcess server("[Settings]\n" + row.m_strSettings);
    ASSERT_TRUE(
        server.Start(QStringList{"--headless", "--port", QString::number(nPort)} + row.m_args));
    ASSERT_TRUE(server.WaitForLine(ServerLog::Started(nPort))) << server.Stderr().toStdString();
    for (const bool bIPv6 : {false, true}) {
        CTestClient client(nPort, 0, bIPv6);
        const bool bServed = bIPv6 ? row.m_bIPv6Served : row.m_bIPv4Served;
        if (bServed)
            EXPECT_EQ(client.Next(kTimeoutMs), Expect::Greeting()) << (bIPv6 ? "IPv6" : "IPv4");
        else
            EXPECT_FALSE(client.IsConnected()) << (bIPv6 ? "IPv6" : "IPv4");
    }
    server.Signal(SIGTERM);
    ASSERT_EQ(server.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Where, CListenWhereTest,
    ::testing::Values(
        SWhereCase{"DefaultIsEveryIPv4Interface", {}, {}, true, false},
        SWhereCase{"SettingIPv6", "ListenAddress=::1\n", {}, false, true},
        SWhereCase{"SettingBoth", "ListenAddress=\"127.0.0.1, ::1\"\n", {}, true, true},
        SWhereCase{"SettingBracketed", "ListenAddress=[::1]\n", {}, false, true},
        SWhereCase{
            "OptionReplacesSetting", "ListenAddress=::1\n", {"--listen", "127.0.0.1"}, true, false},
        SWhereCase{"OptionTwice", {}, {"--listen", "127.0.0.1", "--listen", "::1"}, true, true},
        SWhereCase{
            "OptionRepeatedAddress", {}, {"--listen", "::1", "--listen", "[::1]"}, false, true},
        // "::" is IPv6 only; both families need both any-addresses.
        SWhereCase{"AnyIPv6", {}, {"--listen", "::"}, false, true},
        SWhereCase{"AnyBoth", {}, {"--listen", "0.0.0.0", "--listen", "::"}, true, true}),
    [](const auto& info) { return std::string(info.param.m_pszCase); });

struct SBadListenCase
{
    const char* m_pszCase;
    QByteArray m_strSettings;
    QStringList m_args;
    int m_nExit;
    QByteArray m_strStderr;
};

void PrintTo(const SBadListenCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszCase;
}

class CBadListenTest : public ::testing::TestWithParam<SBadListenCase>
{
};

// A listen address that is not one ends the start with exit code 2, one that cannot be
// listened on with exit code 1; stderr names the program, the address and the cause.
TEST_P(CBadListenTest, EndsWithoutServing)
{
    const SBadListenCase& row = GetParam();
    CServerProcess server("[Settings]\n" + row.m_strSettings);
    ASSERT_TRUE(server.Start(QStringList{"--headless", "--port", QString::number(FreePort())} +
                             row.m_args));
    ASSERT_EQ(server.WaitForExit(), row.m_nExit);
    const QByteArray strErr = server.Stderr();
    EXPECT_TRUE(strErr.startsWith("velinto-server: ")) << strErr.toStdString();
    EXPECT_TRUE(strErr.contains(row.m_strStderr)) << strErr.toStdString();
    EXPECT_FALSE(server.Stdout().contains("Listening on")) << server.Stdout().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BadAddresses, CBadListenTest,
    ::testing::Values(
        SBadListenCase{"OptionNotAnAddress", {}, {"--listen", "nowhere"}, 2, "'nowhere'"},
        SBadListenCase{"OptionHostName", {}, {"--listen", "localhost"}, 2, "'localhost'"},
        SBadListenCase{"OptionMissingValue", {}, {"--listen"}, 2, "see velinto-server --help"},
        SBadListenCase{"SettingNotAnAddress", "ListenAddress=300.1.2.3\n", {}, 2, "ListenAddress"},
        // TEST-NET-1: no interface of this machine has it.
        SBadListenCase{"AddressOfNoInterface",
                       {},
                       {"--listen", "192.0.2.1"},
                       1,
                       "cannot listen on 192.0.2.1:"}),
    [](const auto& info) { return std::string(info.param.m_pszCase); });

// Under systemd the journal stamps the time; each line starts with its syslog priority, and
// a start error on the same stream is an error.
TEST(CJournalTest, LinesCarryTheirPriority)
{
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    // JOURNAL_STREAM names standard output as systemd does: its device and inode.
    const QStringList shell{
        "-c",
        "exec 3>&1; JOURNAL_STREAM=$(stat -L -c %d:%i /proc/self/fd/3) exec \"$0\" \"$@\" 2>&1",
        QStringLiteral(VELINTO_SERVER_BINARY)};
    CServerProcess server;
    ASSERT_TRUE(server.Start(
        shell + QStringList{"--headless", "--port", QString::number(nPort), "--max-clients", "1"},
        QStringLiteral("/bin/sh")));
    ASSERT_TRUE(server.WaitForOutput("Listening on"))
        << server.Stdout().toStdString() << server.Stderr().toStdString();
    CTestClient first(nPort);
    ASSERT_EQ(first.Next(kTimeoutMs), Expect::Greeting());
    CTestClient second(nPort);
    EXPECT_EQ(second.Next(kTimeoutMs)->m_nType, COM_CLOSED);
    ASSERT_TRUE(server.WaitForOutput("refused"));
    const QString strFirst = QStringLiteral("127.0.0.1:%1").arg(first.LocalPort());
    const QString strSecond = QStringLiteral("127.0.0.1:%1").arg(second.LocalPort());

    // A second server on the same port fails its start with an error line.
    CServerProcess clash;
    ASSERT_TRUE(clash.Start(shell + QStringList{"--headless", "--port", QString::number(nPort)},
                            QStringLiteral("/bin/sh")));
    ASSERT_EQ(clash.WaitForExit(), 1);
    EXPECT_TRUE(clash.Stdout().contains(
        QStringLiteral("<3>velinto-server: cannot listen on 0.0.0.0:%1: ").arg(nPort).toUtf8()))
        << clash.Stdout().toStdString();

    server.Signal(SIGTERM);
    ASSERT_EQ(server.WaitForExit(), 0);
    const QStringList lines = QString::fromUtf8(server.Stdout()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected{
        "<6>" + ServerLog::Started(nPort),
        "<6>" + ServerLog::Listening(server, QStringLiteral("0.0.0.0:%1").arg(nPort), "1"),
        "<6>" + ServerLog::Accepted() + QStringLiteral("\t[peer %1]").arg(strFirst),
        QStringLiteral("<4>[server] Server: Client connection refused. Max clients "
                       "reached.\t[peer %1]")
            .arg(strSecond),
        "<6>" + ServerLog::Stopped(),
        QStringLiteral("<6>[server] Server: : Connection closed by server.\t[peer %1]")
            .arg(strFirst)};
    EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// The registry keeps an IPv6 peer's address as it is, so the user details show it.
TEST(CListenServiceTest, UserSnapshotsCarryTheIPv6Address)
{
    if (!HasIPv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback here";
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    CChatService service(nullptr);
    ASSERT_EQ(service.Start(nPort, -1, {}, {QHostAddress::LocalHostIPv6, QHostAddress::LocalHost}),
              CChatService::EStart::Started)
        << service.ErrorString().toStdString();
    CTestClient client6(nPort, 0, true);
    CTestClient client4(nPort, 0, false);
    // Greeted (its text is the resource module's, which this test does not load).
    ASSERT_EQ(client6.Next(kTimeoutMs).value_or(CComData()).m_nType, COM_SIGNIN);
    ASSERT_EQ(client4.Next(kTimeoutMs).value_or(CComData()).m_nType, COM_SIGNIN);
    const UserSnapshots users = service.Users();
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].m_strAddress, "::1");
    EXPECT_EQ(users[0].m_nPort, client6.LocalPort());
    EXPECT_EQ(users[1].m_strAddress, "127.0.0.1");
    EXPECT_EQ(users[1].m_nPort, client4.LocalPort());
    EXPECT_EQ(service.Endpoints(), (QStringList{QStringLiteral("[::1]:%1").arg(nPort),
                                                QStringLiteral("127.0.0.1:%1").arg(nPort)}));
}
