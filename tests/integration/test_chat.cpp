// velinto-chat against the real headless server over loopback, driven through its standard
// input: sign-in, chat both ways, private messages, sign-out, and each way a session can end.
#include "service/CComData.h"
#include "service/CComDecoder.h"
#include "tests/integration/CChildProcess.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

const QString kServer = QStringLiteral(VELINTO_SERVER_BINARY);
const QString kChat = QStringLiteral(VELINTO_CHAT_BINARY);

// Exit codes of velinto-chat.
constexpr int kExitQuit = 0;
constexpr int kExitLost = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitUnreachable = 3;
constexpr int kExitRefused = 4;
constexpr int kExitNameRefused = 5;
constexpr int kExitClosedByServer = 6;

class ChatTest : public ::testing::Test
{
protected:
    // Starts the headless server on a free port; false when it did not come up.
    bool StartServer(const QStringList& extraArgs = {})
    {
        m_nPort = FreePort();
        QStringList args{QStringLiteral("--headless"), QStringLiteral("--port"),
                         QString::number(m_nPort)};
        args += extraArgs;
        return m_server.Start(kServer, args) &&
               m_server.WaitForOutput(
                   QStringLiteral("Server started and online on port %1!").arg(m_nPort));
    }

    std::unique_ptr<CChildProcess> StartChat(const QStringList& extraArgs)
    {
        auto pChat = std::make_unique<CChildProcess>();
        QStringList args{QStringLiteral("--port"), QString::number(m_nPort)};
        args += extraArgs;
        EXPECT_TRUE(pChat->Start(kChat, args));
        return pChat;
    }

    // A client signed in as strName: its welcome has arrived.
    std::unique_ptr<CChildProcess> SignIn(const QString& strName, int nIcon = 0)
    {
        auto pChat = StartChat(
            {QStringLiteral("--name"), strName, QStringLiteral("--icon"), QString::number(nIcon)});
        EXPECT_TRUE(
            pChat->WaitForOutput(QStringLiteral("*** Welcome %1. Session started!").arg(strName)))
            << pChat->Output().toStdString() << pChat->Errors().toStdString();
        return pChat;
    }

    CChildProcess m_server;
    quint16 m_nPort = 0;
};

TEST_F(ChatTest, TwoUsersChatBothWaysPrivatelyAndSignOut)
{
    ASSERT_TRUE(StartServer());
    auto pAlice = SignIn(QStringLiteral("alice"), 2);
    EXPECT_TRUE(pAlice->Output().startsWith(
        QStringLiteral("*** Connected to server. Please Sign in now ...\n")));
    auto pBob = SignIn(QStringLiteral("bob"), 5);

    // The join notice and the user lists as they change.
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("*** bob joinned US!\n")));
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("Users: alice (you), bob\n")));
    EXPECT_TRUE(pBob->WaitForOutput(QStringLiteral("Users: bob (you), alice\n")));

    pAlice->Type(QStringLiteral("hello bob"));
    EXPECT_TRUE(pBob->WaitForOutput(QStringLiteral("alice: hello bob\n")));
    // Non-ASCII text crosses the wire in Windows-1252: the server reads it back as typed.
    pBob->Type(QStringLiteral("hi alice, café à 5 €"));
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("bob: hi alice, café à 5 €\n")));
    EXPECT_TRUE(m_server.WaitForOutput(QStringLiteral("[clients] bob: hi alice, café à 5 €\n")));

    pAlice->Type(QStringLiteral("/msg bob just between us"));
    EXPECT_TRUE(pBob->WaitForOutput(QStringLiteral("[private] alice: just between us\n")));
    EXPECT_TRUE(m_server.WaitForOutput(QStringLiteral("[clients] alice: bob: just between us\n")));
    // A line that starts with "/" is sent with "//".
    pBob->Type(QStringLiteral("//shrug"));
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("bob: /shrug\n")));

    pBob->Type(QStringLiteral("/quit"));
    EXPECT_EQ(pBob->WaitForExit(), kExitQuit) << pBob->Errors().toStdString();
    // A real sign-out, not a dropped connection.
    EXPECT_TRUE(m_server.WaitForOutput(
        QStringLiteral("[server] bob: Disconnected from server. (Sign out)")));
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("*** bob have leaved!\n")));
    EXPECT_TRUE(PumpUntil(
        [&] {
            return pAlice->LastLineStartingWith(QStringLiteral("Users:")) ==
                   QStringLiteral("Users: alice (you)");
        },
        CChildProcess::kTimeoutMs));
    EXPECT_FALSE(pAlice->Output().contains(QStringLiteral("just between us")));
}

TEST_F(ChatTest, LinesPipedBeforeTheWelcomeAreSentThenEndOfInputSignsOut)
{
    ASSERT_TRUE(StartServer());
    auto pAlice = SignIn(QStringLiteral("alice"));
    auto pBob = StartChat({QStringLiteral("--name"), QStringLiteral("bob")});
    pBob->Type(QStringLiteral("first line"));
    pBob->Type(QStringLiteral("/msg alice second line"));
    pBob->CloseInput();
    EXPECT_EQ(pBob->WaitForExit(), kExitQuit) << pBob->Errors().toStdString();
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("bob: first line\n")));
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("[private] bob: second line\n")));
    EXPECT_TRUE(m_server.WaitForOutput(
        QStringLiteral("[server] bob: Disconnected from server. (Sign out)")));
}

struct SRefusedName
{
    const char* m_pszCase;
    const char* m_pszName;
};

void PrintTo(const SRefusedName& c, std::ostream* pOut)
{
    *pOut << c.m_pszName;
}

class RefusedNameTest : public ChatTest, public ::testing::WithParamInterface<SRefusedName>
{
};

TEST_P(RefusedNameTest, ExitsWithTheServersReason)
{
    ASSERT_TRUE(StartServer());
    auto pAlice = SignIn(QStringLiteral("alice"));
    auto pOther = StartChat({QStringLiteral("--name"), QString::fromUtf8(GetParam().m_pszName)});
    EXPECT_EQ(pOther->WaitForExit(), kExitNameRefused);
    EXPECT_TRUE(pOther->Errors().contains(
        QStringLiteral("the screen name \"%1\" was refused: Sorry. The screen name is being "
                       "used. Try using another one.")
            .arg(QString::fromUtf8(GetParam().m_pszName))))
        << pOther->Errors().toStdString();
    // The signed-in user is not disturbed.
    pAlice->Type(QStringLiteral("/users"));
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("Users: alice (you)\n")));
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedNameTest,
                         ::testing::Values(SRefusedName{"TakenByAnotherUser", "alice"},
                                           SRefusedName{"TheServersOwnName", "Server"}),
                         [](const auto& info) { return std::string(info.param.m_pszCase); });

TEST_F(ChatTest, ConnectionOverTheLimitIsRefused)
{
    ASSERT_TRUE(StartServer({QStringLiteral("--max-clients"), QStringLiteral("1")}));
    auto pAlice = SignIn(QStringLiteral("alice"));
    auto pBob = StartChat({QStringLiteral("--name"), QStringLiteral("bob")});
    EXPECT_EQ(pBob->WaitForExit(), kExitRefused);
    EXPECT_TRUE(pBob->Errors().contains(
        QStringLiteral("the server refused the connection: Maximum clients reached.")))
        << pBob->Errors().toStdString();
    EXPECT_FALSE(pBob->Output().contains(QStringLiteral("Welcome")));
}

TEST_F(ChatTest, ServerStopClosesTheSessionWithItsText)
{
    ASSERT_TRUE(StartServer());
    auto pAlice = SignIn(QStringLiteral("alice"));
    m_server.Terminate();
    EXPECT_EQ(pAlice->WaitForExit(), kExitClosedByServer);
    EXPECT_TRUE(pAlice->Output().contains(QStringLiteral("*** Connection closed by server.\n")));
    EXPECT_EQ(m_server.WaitForExit(), 0);
}

TEST_F(ChatTest, HostWithNoListenerCannotBeReached)
{
    m_nPort = FreePort();
    auto pChat = StartChat({QStringLiteral("--name"), QStringLiteral("alice")});
    EXPECT_EQ(pChat->WaitForExit(), kExitUnreachable);
    EXPECT_TRUE(pChat->Errors().contains(QStringLiteral("cannot reach 127.0.0.1:%1").arg(m_nPort)))
        << pChat->Errors().toStdString();
}

// A peer that greets, takes the sign-in and then drops the connection without a closing
// message.
TEST_F(ChatTest, ConnectionDroppedWithoutClosingMessageIsReportedLost)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    m_nPort = peer.serverPort();
    QTcpSocket* pSocket = nullptr;
    CComDecoder decoder;
    bool bSignedIn = false;
    QObject::connect(&peer, &QTcpServer::newConnection, [&] {
        pSocket = peer.nextPendingConnection();
        pSocket->write(CComData(COM_SIGNIN, "Server", -1, "Sign in now").Encode());
        QObject::connect(pSocket, &QTcpSocket::readyRead, [&] {
            decoder.Feed(pSocket->readAll());
            CComData msg;
            if (decoder.Next(msg) == CComDecoder::EResult::Message && msg.m_nType == COM_SIGNIN &&
                msg.m_strName == "alice" && msg.m_nIcon == 7) {
                bSignedIn = true;
                pSocket->abort();
            }
        });
    });
    auto pChat = StartChat({QStringLiteral("--name"), QStringLiteral("alice"),
                            QStringLiteral("--icon"), QStringLiteral("7")});
    EXPECT_EQ(pChat->WaitForExit(), kExitLost);
    EXPECT_TRUE(bSignedIn);
    EXPECT_TRUE(pChat->Output().contains(QStringLiteral("*** Sign in now\n")));
    EXPECT_TRUE(pChat->Errors().contains(QStringLiteral("lost the connection")))
        << pChat->Errors().toStdString();
}

struct SBadArguments
{
    const char* m_pszCase;
    QStringList m_args;
};

void PrintTo(const SBadArguments& c, std::ostream* pOut)
{
    *pOut << c.m_args.join(u' ').toStdString();
}

class BadArgumentsTest : public ::testing::TestWithParam<SBadArguments>
{
};

TEST_P(BadArgumentsTest, ExitsWithUsageError)
{
    CChildProcess chat;
    ASSERT_TRUE(chat.Start(kChat, GetParam().m_args));
    EXPECT_EQ(chat.WaitForExit(), kExitBadArguments);
    EXPECT_TRUE(chat.Errors().contains(QStringLiteral("velinto-chat --help")))
        << chat.Errors().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Options, BadArgumentsTest,
                         ::testing::Values(SBadArguments{"PortZero", {"--port", "0"}},
                                           SBadArguments{"PortTooLarge", {"--port", "65536"}},
                                           SBadArguments{"PortNotANumber", {"--port", "abc"}},
                                           SBadArguments{"IconTooLarge", {"--icon", "10"}},
                                           SBadArguments{"IconNegative", {"--icon", "-1"}},
                                           SBadArguments{"EmptyName", {"--name", ""}},
                                           SBadArguments{"UnknownOption", {"--colour"}},
                                           SBadArguments{"StrayArgument", {"alice"}}),
                         [](const auto& info) { return std::string(info.param.m_pszCase); });

TEST(ChatOptions, HelpListsEveryOptionAndVersionPrintsIt)
{
    CChildProcess help;
    ASSERT_TRUE(help.Start(kChat, {QStringLiteral("--help")}));
    EXPECT_EQ(help.WaitForExit(), 0);
    for (const char* pszOption : {"--host", "--port", "--name", "--icon", "--help", "--version"})
        EXPECT_TRUE(help.Output().contains(QString::fromUtf8(pszOption))) << pszOption;

    CChildProcess version;
    ASSERT_TRUE(version.Start(kChat, {QStringLiteral("--version")}));
    EXPECT_EQ(version.WaitForExit(), 0);
    EXPECT_EQ(version.Output().trimmed(), QStringLiteral("velinto-chat " VELINTO_VERSION));
}

} // namespace
