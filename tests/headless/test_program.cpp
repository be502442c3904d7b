// How velinto-server chooses between the window and the headless server, and how a stop
// signal ends each: the window closes without its question and saves its settings, a display
// that cannot be reached falls back to the headless server, and a stop under load still gives
// every client its closing message.
#include "service/CComData.h"
#include "tests/headless/CServerProcess.h"
#include "tests/support/CTestClient.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ServerMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = CServerProcess::kTimeoutMs;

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

// The socket systemd gives a Type=notify service: datagrams of "KEY=value" lines.
class CNotifySocket
{
public:
    explicit CNotifySocket(const QString& strPath) : m_strPath(strPath)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(strPath);
        if (m_fd < 0 || static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        m_bBound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~CNotifySocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool IsBound() const { return m_bBound; }
    QString Path() const { return m_strPath; }

    // Every datagram that has arrived so far, in order.
    QStringList Received()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            m_received << QString::fromUtf8(buffer, n);
        }
        return m_received;
    }
    bool WaitFor(const QString& strLine)
    {
        return PumpUntil(
            [&] {
                for (const QString& strDatagram : Received()) {
                    if (strDatagram.split(u'\n').contains(strLine))
                        return true;
                }
                return false;
            },
            kTimeoutMs);
    }

private:
    QString m_strPath;
    int m_fd = -1;
    bool m_bBound = false;
    QStringList m_received;
};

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
    ASSERT_TRUE(server.Start({"--port", "4000", "--max-clients", "3"}));
    EXPECT_TRUE(server.WaitForErrors("--port is ignored by the window"));
    EXPECT_TRUE(server.WaitForErrors("--max-clients is ignored by the window"));
    ASSERT_TRUE(PumpUntil([&] { return HoldsRunLock(server); }, kTimeoutMs))
        << server.Stderr().toStdString();

    server.Signal(GetParam());
    ASSERT_EQ(server.WaitForExit(), 0) << server.Stderr().toStdString();
    EXPECT_TRUE(ReadFile(server.SettingsFile()).contains("WindowPos="))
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
    ASSERT_TRUE(server.Start({"--port", QString::number(nPort)}));
    ASSERT_TRUE(server.WaitForLine(ServerLog::Started(nPort))) << server.Stderr().toStdString();
    EXPECT_TRUE(server.Stderr().contains("\":97\"; running without a window"))
        << server.Stderr().toStdString();
    server.Signal(SIGTERM);
    ASSERT_EQ(server.WaitForExit(), 0);
}

// SIGHUP (a closed terminal) while clients chat: every one of them still gets its closing
// message before the connection ends.
TEST(CProgramTest, HangUpUnderLoadLosesNoClosingMessage)
{
    constexpr int kClients = 40;
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    CServerProcess server;
    ASSERT_TRUE(
        server.Start({"--headless", "--port", QString::number(nPort), "--max-clients", "none"}));
    ASSERT_TRUE(server.WaitForLine(ServerLog::Started(nPort))) << server.Stderr().toStdString();

    std::vector<std::unique_ptr<CTestClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<CTestClient>(nPort));
        ASSERT_EQ(clients.back()->Next(kTimeoutMs), Expect::Greeting()) << i;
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
            if (*msg == Expect::ClosedByServer()) {
                bClosed = true;
                break;
            }
        }
        EXPECT_TRUE(bClosed) << "client " << i;
        EXPECT_TRUE(clients[i]->WaitClosed(kTimeoutMs)) << "client " << i;
    }
    ASSERT_EQ(server.WaitForExit(), 0);
    EXPECT_TRUE(server.Lines().contains(ServerLog::Stopped()));
}

// Under systemd the server says READY=1 once it listens and STOPPING=1 when it stops; a port
// that cannot be listened on never says READY, so `systemctl start` fails.
TEST(CProgramTest, TellsSystemdWhenReadyAndStopping)
{
    const quint16 nPort = FreePort();
    ASSERT_NE(nPort, 0);
    CServerProcess server;
    CNotifySocket notify(server.RuntimeFolder() + QStringLiteral("/notify"));
    ASSERT_TRUE(notify.IsBound());
    server.SetEnv(QStringLiteral("NOTIFY_SOCKET"), notify.Path());
    ASSERT_TRUE(server.Start({"--headless", "--port", QString::number(nPort)}));
    ASSERT_TRUE(notify.WaitFor(QStringLiteral("READY=1"))) << server.Stderr().toStdString();
    // Ready means listening: a client is greeted at once.
    CTestClient client(nPort);
    EXPECT_EQ(client.Next(kTimeoutMs), Expect::Greeting());
    EXPECT_FALSE(notify.Received().join(u'\n').contains(QStringLiteral("STOPPING=1")));
    server.Signal(SIGTERM);
    EXPECT_TRUE(notify.WaitFor(QStringLiteral("STOPPING=1")));
    client.Close();
    ASSERT_EQ(server.WaitForExit(), 0);

    CServerProcess second;
    CNotifySocket secondNotify(second.RuntimeFolder() + QStringLiteral("/notify"));
    ASSERT_TRUE(secondNotify.IsBound());
    second.SetEnv(QStringLiteral("NOTIFY_SOCKET"), secondNotify.Path());
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    ASSERT_TRUE(second.Start({"--headless", "--port", QString::number(holder.serverPort())}));
    ASSERT_EQ(second.WaitForExit(), 1);
    EXPECT_FALSE(secondNotify.Received().join(u'\n').contains(QStringLiteral("READY=1")));
}
