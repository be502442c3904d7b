// How velinto-server chooses between the window and the headless server, and how a stop
// signal ends each: the window closes without its question and saves its settings, a display
// that cannot be reached falls back to the headless server, and a stop under load still gives
// every client its closing message.
#include "service/CComData.h"
#include "tests/headless/CServerProcess.h"
#include "tests/service/CTestClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kTimeoutMs = CServerProcess::kTimeoutMs;

const CComData kGreeting(COM_SIGNIN, "Server", -1, "Connected to server. Please Sign in now ...");
const CComData kClosedByServer(COM_CLOSED, "Server", -1, "Connection closed by server.");

// The window holds its run lock once it has got past the instance check.
bool HoldsRunLock(const CServerProcess& server)
{
    const QStringList locks =
        QDir(server.RuntimeFolder()).entryList({QStringLiteral("*.lock")}, QDir::Files);
    for (const QString& strName : locks) {
        if (!strName.endsWith(QLatin1String(".start.lock")) &&
            QFileInfo(QDir(server.RuntimeFolder()).filePath(strName)).size() > 0)
            return true;
    }
    return false;
}

QString ReadFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class CWindowSignalTest : public ::testing::TestWithParam<int>
{
};

} // namespace

// The window closes on a stop signal as if the operator had closed it, without the stop
// question, saves its placement and exits 0. The headless options it was given are named as
// ignored.
TEST_P(CWindowSignalTest, ClosesSavesAndExitsZero)
{
    CServerProcess server;
    server.SetEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.Start({"--port", "4000", "--max-clients", "3"});
    EXPECT_TRUE(server.WaitForStderr("--port is ignored by the window"));
    EXPECT_TRUE(server.WaitForStderr("--max-clients is ignored by the window"));
    ASSERT_TRUE(PumpUntil([&] { return HoldsRunLock(server); }, kTimeoutMs))
        << server.Stderr().toStdString();

    server.Signal(GetParam());
    ASSERT_TRUE(server.Finish()) << server.Stderr().toStdString() << " exit " << server.ExitCode();
    EXPECT_EQ(server.ExitCode(), 0);
    EXPECT_TRUE(ReadFile(server.SettingsFile()).contains(QStringLiteral("WindowPos=")))
        << ReadFile(server.SettingsFile()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, CWindowSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A DISPLAY that nothing answers (a closed session's) runs the headless server instead.
TEST(CProgramTest, UnreachableDisplayRunsHeadless)
{
    const QString strDisplay = QStringLiteral(":97");
    if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X97")))
        GTEST_SKIP() << "an X server may be running as display :97";
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    CServerProcess server;
    server.SetEnv(QStringLiteral("QT_QPA_PLATFORM"), QString());
    server.SetEnv(QStringLiteral("WAYLAND_DISPLAY"), QString());
    server.SetEnv(QStringLiteral("DISPLAY"), strDisplay);
    server.Start({"--port", QString::number(nPort)});
    ASSERT_TRUE(server.WaitForLine(
        QStringLiteral("[server] Server: Server started and online on port %1!").arg(nPort)))
        << server.Stderr().toStdString();
    EXPECT_TRUE(server.Stderr().contains("\":97\"; running without a window"))
        << server.Stderr().toStdString();
    server.Signal(SIGTERM);
    ASSERT_TRUE(server.Finish());
    EXPECT_EQ(server.ExitCode(), 0);
}

// SIGHUP (a closed terminal) while clients chat: every one of them still gets its closing
// message before the connection ends.
TEST(CProgramTest, HangUpUnderLoadLosesNoClosingMessage)
{
    constexpr int kClients = 40;
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    CServerProcess server;
    server.Start({"--headless", "--port", QString::number(nPort), "--max-clients", "none"});
    ASSERT_TRUE(server.WaitForLine(
        QStringLiteral("[server] Server: Server started and online on port %1!").arg(nPort)))
        << server.Stderr().toStdString();

    std::vector<std::unique_ptr<CTestClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<CTestClient>(nPort));
        ASSERT_EQ(clients.back()->Next(kTimeoutMs), kGreeting) << i;
        const QByteArray strName = "user" + QByteArray::number(i);
        clients.back()->Send(CComData(COM_SIGNIN, strName, 1, {}));
    }
    // Every client keeps chatting; the signal lands while those lines are relayed.
    for (int nRound = 0; nRound < 20; ++nRound) {
        for (int i = 0; i < kClients; ++i) {
            clients[i]->Send(CComData(COM_CHAT, "user" + QByteArray::number(i), 1,
                                      QByteArray(200, 'a' + nRound % 26)));
        }
    }
    server.Signal(SIGHUP);

    for (int i = 0; i < kClients; ++i) {
        // Everything before the closing message is chat, lists and notices; then the stream ends.
        bool bClosed = false;
        while (std::optional<CComData> msg = clients[i]->Next(kTimeoutMs)) {
            if (*msg == kClosedByServer) {
                bClosed = true;
                break;
            }
        }
        EXPECT_TRUE(bClosed) << "client " << i;
        EXPECT_TRUE(clients[i]->WaitClosed(kTimeoutMs)) << "client " << i;
    }
    ASSERT_TRUE(server.Finish());
    EXPECT_EQ(server.ExitCode(), 0);
    EXPECT_TRUE(
        server.Lines().contains(QStringLiteral("[server] Server: Server shutdown and offline!")));
}
