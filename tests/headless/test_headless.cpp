// The velinto-server program run headless as a child process: arguments, settings, the log on
// standard output, a port that is taken, and stopping on SIGTERM and SIGINT.
#include "service/CComData.h"
#include "tests/service/CTestClient.h"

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

constexpr int kProcessTimeoutMs = 15000;

// Every log line: the time in the English pattern, the log, the source and the text.
const QRegularExpression
    kLogLine(QStringLiteral(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d (\[(server|clients)\] .*)$)"));

// A port nobody listens on right now.
quint16 FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::AnyIPv4, 0))
        return 0;
    return probe.serverPort();
}

bool PortIsFree(quint16 nPort)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::AnyIPv4, nPort);
}

CComData FromServer(qint32 nType, qint32 nIcon, const QByteArray& strText)
{
    return CComData(nType, "Server", nIcon, strText);
}

// One run of the program with its own settings folder.
class CServerProcess
{
public:
    explicit CServerProcess(const QByteArray& strSettings = {})
    {
        if (!strSettings.isEmpty()) {
            const QString strDir = m_config.filePath(QStringLiteral("Quorvane"));
            QDir().mkpath(strDir);
            QFile file(strDir + QStringLiteral("/Velinto (Server).ini"));
            if (file.open(QIODevice::WriteOnly))
                file.write(strSettings);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        m_process.setProcessEnvironment(env);
    }

    ~CServerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kProcessTimeoutMs);
        }
    }

    void Start(const QStringList& args)
    {
        m_process.start(QStringLiteral(VELINTO_SERVER_BINARY), args);
    }

    // Runs to the end; false when it did not end in time.
    bool Finish()
    {
        const bool bDone =
            PumpUntil([&] { return m_process.state() == QProcess::NotRunning; }, kProcessTimeoutMs);
        Collect();
        return bDone && m_process.exitStatus() == QProcess::NormalExit;
    }
    int ExitCode() const { return m_process.exitCode(); }

    void Signal(int nSignal) { ::kill(static_cast<pid_t>(m_process.processId()), nSignal); }

    // The log lines so far without their time stamps; a line without one is kept whole so
    // that the comparison shows it.
    QStringList Lines()
    {
        Collect();
        QStringList lines;
        for (const QString& strLine : QString::fromUtf8(m_out).split(u'\n', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = kLogLine.match(strLine);
            lines << (match.hasMatch() ? match.captured(1)
                                       : QStringLiteral("<no time> ") + strLine);
        }
        return lines;
    }
    bool WaitForLine(const QString& strLine)
    {
        return PumpUntil([&] { return Lines().contains(strLine); }, kProcessTimeoutMs);
    }
    QByteArray Stdout()
    {
        Collect();
        return m_out;
    }
    QByteArray Stderr()
    {
        Collect();
        return m_err;
    }

private:
    void Collect()
    {
        m_out += m_process.readAllStandardOutput();
        m_err += m_process.readAllStandardError();
    }

    QTemporaryDir m_config;
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

QString Started(quint16 nPort)
{
    return QStringLiteral("[server] Server: Server started and online on port %1!").arg(nPort);
}
const QString kStopped = QStringLiteral("[server] Server: Server shutdown and offline!");

const QByteArray kRangeMessage = "Invalid port number.\nValid range is between 1500 and 65000.";

struct SArgumentCase
{
    const char* m_pszLabel;
    QStringList m_args;
    QByteArray m_strSettings;
    int m_nExit;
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
    CServerProcess server(row.m_strSettings);
    server.Start(row.m_args);
    ASSERT_TRUE(server.Finish());
    EXPECT_EQ(server.ExitCode(), row.m_nExit);
    EXPECT_TRUE(server.Stderr().contains(row.m_strInStderr)) << server.Stderr().toStdString();
    EXPECT_TRUE(server.Stdout().contains(row.m_strInStdout)) << server.Stdout().toStdString();
    // Nothing was listened on, so nothing was logged.
    EXPECT_FALSE(server.Stdout().contains("[server]")) << server.Stdout().toStdString();
}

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
        SArgumentCase{"Help", {"--help"}, {}, 0, {}, "--port"},
        SArgumentCase{"Version", {"--version"}, {}, 0, {}, "velinto-server 1."}),
    [](const auto& info) { return std::string(info.param.m_pszLabel); });

TEST(CHeadlessTest, PortInUseEndsWithOfflineLine)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    CServerProcess server;
    server.Start({"--headless", "--port", QString::number(holder.serverPort())});
    ASSERT_TRUE(server.Finish());
    EXPECT_EQ(server.ExitCode(), 1);
    EXPECT_EQ(server.Lines(), QStringList{kStopped});
    EXPECT_FALSE(server.Stderr().trimmed().isEmpty());
}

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
    server.Start({"--headless", "--port", QString::number(nPort), "--max-clients", "none"});
    ASSERT_TRUE(server.WaitForLine(Started(nPort))) << server.Stderr().toStdString();

    CTestClient alice(nPort);
    ASSERT_TRUE(alice.IsConnected());
    EXPECT_EQ(alice.Next(kProcessTimeoutMs),
              FromServer(COM_SIGNIN, -1, "Connected to server. Please Sign in now ..."));
    alice.Send(CComData(COM_SIGNIN, "Alice", 1, {}));
    EXPECT_EQ(alice.Next(kProcessTimeoutMs),
              FromServer(COM_CHAT, -1, "Welcome Alice. Session started!"));
    // A line break in a peer's text cannot forge a log line.
    alice.Send(CComData(COM_CHAT, "Alice", 1, "hello\n01/01/2020 00:00:00 [server] Server: x"));
    ASSERT_TRUE(
        server.WaitForLine(QStringLiteral("[clients] Alice: hello 01/01/2020 00:00:00 [server] "
                                          "Server: x")));

    server.Signal(GetParam());
    EXPECT_EQ(alice.Next(kProcessTimeoutMs),
              FromServer(COM_CLOSED, -1, "Connection closed by server."));
    EXPECT_TRUE(alice.WaitClosed(kProcessTimeoutMs));
    alice.Close();
    ASSERT_TRUE(server.Finish());
    EXPECT_EQ(server.ExitCode(), 0);
    EXPECT_EQ(server.Lines(),
              (QStringList{Started(nPort), "[server] Alice: Connected to server. (Sign in)",
                           "[clients] Alice: hello 01/01/2020 00:00:00 [server] Server: x",
                           kStopped, "[server] Server: Alice: Connection closed by server."}));
}

INSTANTIATE_TEST_SUITE_P(Signals, CSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "Term" : "Int");
                         });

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
    CServerProcess server(QStringLiteral("[Settings]\nPortNumber=%1\nUnlimitedClients=1\n"
                                         "MaxClients=1\n")
                              .arg(nPort)
                              .toLatin1());
    server.Start(GetParam().m_bLimitFromArguments
                     ? QStringList{"--headless", "--max-clients", "none"}
                     : QStringList{"--headless"});
    ASSERT_TRUE(server.WaitForLine(Started(nPort))) << server.Stderr().toStdString();

    const CComData greeting =
        FromServer(COM_SIGNIN, -1, "Connected to server. Please Sign in now ...");
    CTestClient first(nPort);
    EXPECT_EQ(first.Next(kProcessTimeoutMs), greeting);
    CTestClient second(nPort);
    QStringList expected{Started(nPort)};
    if (GetParam().m_bLimitFromArguments) {
        EXPECT_EQ(second.Next(kProcessTimeoutMs), greeting);
    } else {
        EXPECT_EQ(
            second.Next(kProcessTimeoutMs),
            FromServer(COM_CLOSED, 0, "Maximum clients reached. Try loggin again an other time."));
        EXPECT_TRUE(second.WaitClosed(kProcessTimeoutMs));
        const QString strRefused =
            QStringLiteral("[server] Server: Client connection refused. Max clients reached.");
        EXPECT_TRUE(server.WaitForLine(strRefused));
        expected << strRefused;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(first.Next(kProcessTimeoutMs),
              FromServer(COM_CLOSED, -1, "Connection closed by server."));
    first.Close();
    second.Close();
    ASSERT_TRUE(server.Finish());
    EXPECT_EQ(server.ExitCode(), 0);
    expected << kStopped << "[server] Server: : Connection closed by server.";
    if (GetParam().m_bLimitFromArguments)
        expected << "[server] Server: : Connection closed by server.";
    EXPECT_EQ(server.Lines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, CSettingsTest,
                         ::testing::Values(SSettingsCase{"Saved", false},
                                           SSettingsCase{"OverriddenByArguments", true}),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

class CBoundaryPortTest : public ::testing::TestWithParam<int>
{
};

TEST_P(CBoundaryPortTest, EndsOfTheRangeAreAccepted)
{
    const auto nPort = static_cast<quint16>(GetParam());
    if (!PortIsFree(nPort))
        GTEST_SKIP() << "port " << nPort << " is taken on this machine";
    CServerProcess server;
    server.Start({"--headless", "--port", QString::number(nPort)});
    ASSERT_TRUE(server.WaitForLine(Started(nPort))) << server.Stderr().toStdString();
    server.Signal(SIGTERM);
    ASSERT_TRUE(server.Finish());
    EXPECT_EQ(server.ExitCode(), 0);
    EXPECT_EQ(server.Lines(), (QStringList{Started(nPort), kStopped}));
}

INSTANTIATE_TEST_SUITE_P(Ports, CBoundaryPortTest, ::testing::Values(1500, 65000));

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
