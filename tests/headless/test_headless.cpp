// The velinto-server program run headless as a child process: arguments, settings, the log on
// standard output, a port that is taken, and stopping on SIGTERM and SIGINT.
#include "service/CComData.h"
#include "tests/headless/CServerProcess.h"
#include "tests/support/CTestClient.h"
#include "tests/support/ServerMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

constexpr int kProcessTimeoutMs = CServerProcess::kTimeoutMs;

// Looked for as a part of standard error, so the wording in front of it is free to differ between
// the cases that use it.
const QByteArray kSeeHelp = "(see velinto-server --help)";
const QByteArray kRangeMessage =
    "velinto-server: Invalid port number. Valid range is between 1500 and 65000.\n";

// One run of the program that ends by itself: what it is given, the exit code, and a text to find
// in each output stream.
struct SArgumentCase
{
    const char* m_pszLabel;
    QStringList m_args;
    QByteArray m_strSettings;
    int m_nExit;
    // Left empty, this or the next field matches whatever was printed, so a row states just the
    // stream it cares about.
    QByteArray m_strInStderr;
    QByteArray m_strInStdout;
};

void PrintTo(const SArgumentCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CArgumentTest : public ::testing::TestWithParam<SArgumentCase>
{
};

} // namespace

// Arguments and settings the program refuses, or answers without starting the server.
TEST_P(CArgumentTest, EndsWithoutServing)
{
    const SArgumentCase& row = GetParam();
    // The row's settings are saved before the program starts; a row with empty settings saves
    // none.
    CServerProcess server(row.m_strSettings);
    ASSERT_TRUE(server.Start(row.m_args));
    // Waiting for the exit comes before the output checks, so they look at what the finished
    // program printed.
    ASSERT_EQ(server.WaitForExit(), row.m_nExit) << server.Stderr().toStdString();
    EXPECT_TRUE(server.Stderr().contains(row.m_strInStderr)) << server.Stderr().toStdString();
    EXPECT_TRUE(server.Stdout().contains(row.m_strInStdout)) << server.Stdout().toStdString();
    // Nothing was listened on, so nothing was logged.
    EXPECT_FALSE(server.Stdout().contains("[server]")) << server.Stdout().toStdString();
}

// Refusals end with 2, while help and version end with 0. The ports 1499 and 65001 lie one outside
// either end of the range, and the saved port has to meet the same range as one given as an
// argument. The labels become test names, so they have to be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CArgumentTest,
    ::testing::Values(
        SArgumentCase{"PortBelowRange", {"--headless", "--port", "1499"}, {}, 2, kRangeMessage, {}},
        SArgumentCase{
            "PortAboveRange", {"--headless", "--port", "65001"}, {}, 2, kRangeMessage, {}},
        // 67036 is 1500 once cut to 16 bits.
        SArgumentCase{
            "PortPastSixteenBits", {"--headless", "--port", "67036"}, {}, 2, kRangeMessage, {}},
        SArgumentCase{"PortNotANumber", {"--headless", "--port", "abc"}, {}, 2, kRangeMessage, {}},
        SArgumentCase{"SavedPortBelowRange",
                      {"--headless"},
                      "[Settings]\nPortNumber=1499\n",
                      2,
                      kRangeMessage,
                      {}},
        SArgumentCase{
            "MaxClientsZero", {"--headless", "--max-clients", "0"}, {}, 2, "--max-clients", {}},
        SArgumentCase{"MaxClientsNotANumber",
                      {"--headless", "--max-clients", "many"},
                      {},
                      2,
                      "--max-clients",
                      {}},
        SArgumentCase{"UnknownOption", {"--headless", "--bogus"}, {}, 2, kSeeHelp, {}},
        SArgumentCase{"UnknownShortOption", {"--headless", "-x"}, {}, 2, kSeeHelp, {}},
        SArgumentCase{"UnknownOptionWithoutHeadless", {"--bogus"}, {}, 2, kSeeHelp, {}},
        SArgumentCase{"MissingPortValue", {"--headless", "--port"}, {}, 2, kSeeHelp, {}},
        SArgumentCase{"MissingLimitValue", {"--headless", "--max-clients"}, {}, 2, kSeeHelp, {}},
        SArgumentCase{"StrayArgument", {"--headless", "4000"}, {}, 2, "'4000'", {}},
        // Qt's window options belong to the window only.
        SArgumentCase{"WindowOptionWhenHeadless",
                      {"--headless", "-platform", "offscreen"},
                      {},
                      2,
                      kSeeHelp,
                      {}},
        SArgumentCase{"Help", {"--help"}, {}, 0, {}, "--port"},
        SArgumentCase{"HelpListsExitCodes", {"--help"}, {}, 0, {}, "Exit codes: 0"},
        SArgumentCase{"Version", {"--version"}, {}, 0, {}, "velinto-server 1."}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

// A program that cannot be started is said at once rather than seen as a later timeout.
TEST(CServerProcessTest, StartFailsWhenTheProgramCannotRun)
{
    // A fresh folder guarantees that the path below names no file.
    QTemporaryDir dir;
    CServerProcess server;
    EXPECT_FALSE(server.Start({"--headless"}, dir.filePath(QStringLiteral("no-such-program"))));
}

TEST(CHeadlessTest, PortInUseEndsWithOfflineLine)
{
    // Port 0 lets the system pick a free port. The holder has to live until the end of the test,
    // because its destructor would release the port.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    CServerProcess server;
    ASSERT_TRUE(server.Start({"--headless", "--port", QString::number(holder.serverPort())}));
    // A failed listen ends with 1, which sets it apart from the 2 of refused arguments.
    ASSERT_EQ(server.WaitForExit(), 1);
    // The comparison covers the whole log, so a "started" line before the failure would be
    // noticed.
    EXPECT_EQ(server.Lines(), QStringList{ServerLog::Stopped()});
    // One line naming the program, the address and port, and the cause.
    EXPECT_EQ(server.Stderr(),
              QStringLiteral("velinto-server: cannot listen on 0.0.0.0:%1: The bound address is "
                             "already in use\n")
                  .arg(holder.serverPort())
                  .toUtf8());
}

// The parameter is the signal number to send.
class CSignalTest : public ::testing::TestWithParam<int>
{
};

// A signal stops the server as the Stop Server command does: the offline line, then each
// connection's closing message and line, and a clean exit.
TEST_P(CSignalTest, SignalStopsTheServer)
{
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    CServerProcess server;
    ASSERT_TRUE(
        server.Start({"--headless", "--port", QString::number(nPort), "--max-clients", "none"}));
    // Connecting before this line is logged could be refused, as the server might not be listening
    // yet.
    ASSERT_TRUE(server.WaitForLine(ServerLog::Started(nPort))) << server.Stderr().toStdString();

    CTestClient alice(nPort);
    ASSERT_TRUE(alice.IsConnected());
    // Messages are read in the order they arrive, so the greeting has to be taken before the
    // answer to the sign-in.
    EXPECT_EQ(alice.Next(kProcessTimeoutMs), Expect::Greeting());
    alice.Send(CComData(COM_SIGNIN, "Alice", 1, {}));
    EXPECT_EQ(alice.Next(kProcessTimeoutMs), Expect::Welcome("Alice"));
    // A line break or a tab in a peer's text cannot forge a log line or a peer field.
    alice.Send(CComData(COM_CHAT, "Alice", 1,
                        "hello\n2020-01-01T00:00:00+00:00 [server] Server: x\t[peer 6.6.6.6:6]"));
    ASSERT_TRUE(
        server.WaitForLine(QStringLiteral("[clients] Alice: hello 2020-01-01T00:00:00+00:00 "
                                          "[server] Server: x [peer 6.6.6.6:6]")));

    // The client's local port is the peer port the server sees. It is read while the connection is
    // still open, before the signal ends it.
    const QString strAlice = QStringLiteral("127.0.0.1:%1").arg(alice.LocalPort());
    server.Signal(GetParam());
    // The closing message has to arrive before the connection goes down, so it is read first and
    // the close awaited after it.
    EXPECT_EQ(alice.Next(kProcessTimeoutMs), Expect::ClosedByServer());
    EXPECT_TRUE(alice.WaitClosed(kProcessTimeoutMs));
    alice.Close();
    ASSERT_EQ(server.WaitForExit(), 0);
    // Compares the complete log in order: a missing, additional or swapped line fails. The offline
    // line comes before the one about Alice's connection.
    EXPECT_EQ(server.Lines(),
              (QStringList{
                  ServerLog::Started(nPort),
                  ServerLog::Listening(server, QStringLiteral("0.0.0.0:%1").arg(nPort), "none"),
                  ServerLog::Accepted(), "[server] Alice: Connected to server. (Sign in)",
                  "[clients] Alice: hello 2020-01-01T00:00:00+00:00 [server] Server: x "
                  "[peer 6.6.6.6:6]",
                  ServerLog::Stopped(), "[server] Server: Alice: Connection closed by server."}));
    // Every line about Alice's connection names it; the chat line names none.
    QStringList peers;
    for (const CServerProcess::SEntry& entry : server.Entries())
        peers << entry.m_strPeer;
    // Joined into one string so that empty peers keep their place: with A for Alice's address the
    // seven lines give "||A|A|||A". The accepted, sign-in and closed lines carry the address.
    EXPECT_EQ(peers.join(u'|').toStdString(),
              QStringList({{}, {}, strAlice, strAlice, {}, {}, strAlice}).join(u'|').toStdString());
}

// sigabbrev_np is a glibc function that gives the name without its prefix, so the tests end in
// TERM, INT and HUP. It returns null for a number that is no signal, which std::string cannot
// take.
INSTANTIATE_TEST_SUITE_P(Signals, CSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Both cases save the same settings and differ in whether an argument replaces the saved limit.
struct SSettingsCase
{
    const char* m_pszLabel;
    bool m_bLimitFromArguments; // "--max-clients none" overrides the saved limit
};

void PrintTo(const SSettingsCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszLabel;
}

class CSettingsTest : public ::testing::TestWithParam<SSettingsCase>
{
};

// Without a port or limit among the arguments the saved ones apply.
TEST_P(CSettingsTest, SavedPortAndLimit)
{
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    // UnlimitedClients=1 does not lift the limit here: with these settings the test expects the
    // start line to say 1 and a second client to be turned away. Do not read the key by its name
    // when changing this text.
    CServerProcess server(QStringLiteral("[Settings]\nPortNumber=%1\nUnlimitedClients=1\n"
                                         "MaxClients=1\n")
                              .arg(nPort)
                              .toLatin1());
    ASSERT_TRUE(server.Start(GetParam().m_bLimitFromArguments
                                 ? QStringList{"--headless", "--max-clients", "none"}
                                 : QStringList{"--headless"}));
    ASSERT_TRUE(server.WaitForLine(ServerLog::Started(nPort))) << server.Stderr().toStdString();

    const CComData greeting = Expect::Greeting();
    CTestClient first(nPort);
    // Reading the greeting before the second client connects makes sure the first one holds the
    // single place when the limit is 1.
    EXPECT_EQ(first.Next(kProcessTimeoutMs), greeting);
    CTestClient second(nPort);
    // Grows along with the branches below, in the order the server is expected to log.
    QStringList expected{ServerLog::Started(nPort),
                         ServerLog::Listening(server, QStringLiteral("0.0.0.0:%1").arg(nPort),
                                              GetParam().m_bLimitFromArguments
                                                  ? QStringLiteral("none")
                                                  : QStringLiteral("1")),
                         ServerLog::Accepted()};
    if (GetParam().m_bLimitFromArguments) {
        EXPECT_EQ(second.Next(kProcessTimeoutMs), greeting);
        expected << ServerLog::Accepted();
    } else {
        // A refused client gets this message in place of the greeting, and then its connection is
        // closed.
        EXPECT_EQ(second.Next(kProcessTimeoutMs),
                  Expect::FromServer(COM_CLOSED, 0,
                                     "Maximum clients reached. Try loggin again an other time."));
        EXPECT_TRUE(second.WaitClosed(kProcessTimeoutMs));
        const QString strRefused =
            QStringLiteral("[server] Server: Client connection refused. Max clients reached.");
        // Waits for the refusal to be logged before the signal is sent, so that its place ahead of
        // the offline line is certain.
        EXPECT_TRUE(server.WaitForLine(strRefused));
        expected << strRefused;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(first.Next(kProcessTimeoutMs), Expect::ClosedByServer());
    first.Close();
    second.Close();
    ASSERT_EQ(server.WaitForExit(), 0);
    // Nobody signed in, so the name between the two colons is empty. Each admitted client adds one
    // such line: one with the saved limit, two when it is overridden. The refused client adds
    // none.
    expected << ServerLog::Stopped() << "[server] Server: : Connection closed by server.";
    if (GetParam().m_bLimitFromArguments)
        expected << "[server] Server: : Connection closed by server.";
    EXPECT_EQ(server.Lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, CSettingsTest,
                         ::testing::Values(SSettingsCase{"Saved", false},
                                           SSettingsCase{"OverriddenByArguments", true}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

// The parameter is a port at one end of the accepted range; GoogleTest passes it as an int, and
// both values fit into 16 bits.
class CBoundaryPortTest : public ::testing::TestWithParam<int>
{
};

TEST_P(CBoundaryPortTest, EndsOfTheRangeAreAccepted)
{
    const auto nPort = static_cast<quint16>(GetParam());
    // These ports are fixed, unlike those from FreePort(), so another program may hold one. That
    // says nothing about the range check, hence a skip and not a failure.
    if (!IsPortFree(nPort))
        GTEST_SKIP() << "port " << nPort << " is taken on this machine";
    CServerProcess server;
    ASSERT_TRUE(server.Start({"--headless", "--port", QString::number(nPort)}));
    const bool bStarted = server.WaitForLine(ServerLog::Started(nPort));
    // The port can be taken between the check above and the server's own listen. The test for
    // bStarted comes first, so a server that is running is not waited on to exit. A start that
    // failed for another reason goes on to the assertion below.
    if (!bStarted && server.WaitForExit() && server.Stderr().contains("already in use"))
        GTEST_SKIP() << "port " << nPort << " was taken meanwhile (another test listens on it)";
    ASSERT_TRUE(bStarted) << server.Stderr().toStdString();
    server.Signal(SIGTERM);
    ASSERT_EQ(server.WaitForExit(), 0);
    // With neither an argument nor a saved setting for the limit, the start line is expected to
    // say "none".
    EXPECT_EQ(
        server.Lines(),
        (QStringList{ServerLog::Started(nPort),
                     ServerLog::Listening(server, QStringLiteral("0.0.0.0:%1").arg(nPort), "none"),
                     ServerLog::Stopped()}));
}

INSTANTIATE_TEST_SUITE_P(Ports, CBoundaryPortTest, ::testing::Values(1500, 65000));

// French saved: a French module missing or damaged next to the program is said once on
// standard error, in English, and the server carries on in English.
TEST(CHeadlessTest, FrenchSavedWithoutAUsableModuleSaysSoOnce)
{
    const QString strMissing = QStringLiteral("French library language not found.");
    const QString strProgram = QStringLiteral(VELINTO_SERVER_BINARY);
    // The module is sought beside the program, so the cases below run a copy of the program in a
    // folder of their own, where the test decides which module it finds.
    const QString strModule = QFileInfo(strProgram).dir().filePath(QStringLiteral("VelintoFr.rcc"));
    const struct
    {
        const char* m_pszName;
        QByteArray m_module; // empty: no module; "copy": the program's own
        bool m_bSaysMissing;
    } cases[] = {
        {"module missing", {}, true},
        {"module damaged", "qres but nothing after", true},
        {"module present", "copy", false},
    };
    // The case that needs the built module is last on purpose of order: its skip leaves the whole
    // test, and by then the other two have run.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.m_pszName);
        QTemporaryDir dir;
        const QString strCopy = dir.filePath(QStringLiteral("velinto-server"));
        ASSERT_TRUE(QFile::copy(strProgram, strCopy));
        const QString strCopiedModule = dir.filePath(QStringLiteral("VelintoFr.rcc"));
        if (row.m_module == "copy") {
            if (!QFile::exists(strModule))
                GTEST_SKIP() << "no French module was built next to the program";
            ASSERT_TRUE(QFile::copy(strModule, strCopiedModule));
        } else if (!row.m_module.isEmpty()) {
            // The file object is gone at the end of this block, which closes it and writes out its
            // buffer before the server starts.
            QFile file(strCopiedModule);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.m_module);
        }
        // Language=0 is the saved choice of French.
        CServerProcess server("[Settings]\nLanguage=0\n");
        // An out-of-range port ends the run at once, after the language is chosen.
        ASSERT_TRUE(server.Start({"--headless", "--port", "1"}, strCopy));
        ASSERT_EQ(server.WaitForExit(), 2);
        // Counts the occurrences, so a message said twice fails as well as one left out. With a
        // usable module it must not appear at all.
        EXPECT_EQ(server.Errors().count(strMissing), row.m_bSaysMissing ? 1 : 0)
            << server.Errors().toStdString();
    }
}
