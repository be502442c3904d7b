// velinto-chat against the real headless server over loopback, driven through its standard
// input: sign-in, chat both ways, private messages, sign-out, and each way a session can end.
#include "service/CComData.h"
#include "service/CComDecoder.h"
#include "tests/integration/ChatFixture.h"
#include "tests/support/FreePort.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

TEST_F(ChatTest, TwoUsersChatBothWaysPrivatelyAndSignOut)
{
    ASSERT_TRUE(StartServer());
    // The sign-ins are one after the other: alice is already in when bob joins, so she is the one
    // who gets the join notice.
    auto pAlice = SignIn(QStringLiteral("alice"), 2);
    EXPECT_TRUE(pAlice->Output().startsWith(
        QStringLiteral("*** Connected to server. Please Sign in now ...\n")));
    auto pBob = SignIn(QStringLiteral("bob"), 5);

    // The join notice and the user lists as they change.
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("*** bob joinned US!\n")));
    // Each client puts its own name first and marks it, so the same two users read differently on
    // the two sides.
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("Users: alice (you), bob\n")));
    EXPECT_TRUE(pBob->WaitForOutput(QStringLiteral("Users: bob (you), alice\n")));

    pAlice->Type(QStringLiteral("hello bob"));
    EXPECT_TRUE(pBob->WaitForOutput(QStringLiteral("alice: hello bob\n")));
    // Non-ASCII text crosses the wire in Windows-1252: the server reads it back as typed.
    pBob->Type(QStringLiteral("hi alice, café à 5 €"));
    // é, à and € are one byte each in Windows-1252 but two or three in UTF-8, so a mix-up of the
    // encodings on either side would change this text.
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("bob: hi alice, café à 5 €\n")));
    EXPECT_TRUE(m_server.WaitForOutput(QStringLiteral("[clients] bob: hi alice, café à 5 €\n")));

    pAlice->Type(QStringLiteral("/msg bob just between us"));
    EXPECT_TRUE(pBob->WaitForOutput(QStringLiteral("[private] alice: just between us\n")));
    // The log names the sender first and then the recipient, unlike the "[private]" form that bob
    // sees.
    EXPECT_TRUE(m_server.WaitForOutput(QStringLiteral("[clients] alice: bob: just between us\n")));
    // A line that starts with "/" is sent with "//".
    pBob->Type(QStringLiteral("//shrug"));
    // One slash is taken off and the rest goes out as ordinary chat, not as a command.
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("bob: /shrug\n")));

    pBob->Type(QStringLiteral("/quit"));
    // WaitForExit gives nothing after a timeout or a crash, and that never equals an exit code, so
    // this check covers those cases too.
    EXPECT_EQ(pBob->WaitForExit(), kExitQuit) << pBob->Errors().toStdString();
    // A real sign-out, not a dropped connection.
    EXPECT_TRUE(m_server.WaitForOutput(
        QStringLiteral("[server] bob: Disconnected from server. (Sign out)")));
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("*** bob have leaved!\n")));
    // The last list is compared as a whole line. Searching all output for "Users: alice (you)"
    // would succeed at once, because the earlier "Users: alice (you), bob" contains it.
    EXPECT_TRUE(PumpUntil(
        [&] {
            return pAlice->LastLineStartingWith(QStringLiteral("Users:")) ==
                   QStringLiteral("Users: alice (you)");
        },
        CChildProcess::kTimeoutMs));
    // The private message went to bob only; alice sees it once, as sent.
    EXPECT_FALSE(pAlice->Output().contains(QStringLiteral("[private]")));
    // The one occurrence is her own "-> bob:" line; a copy sent back to her would make it two. The
    // check comes after bob's leaving has reached her, so an earlier stray copy would be there by
    // now.
    EXPECT_EQ(pAlice->Output().count(QStringLiteral("just between us")), 1);
    EXPECT_TRUE(pAlice->Output().contains(QStringLiteral("-> bob: just between us\n")));
}

TEST_F(ChatTest, LinesPipedBeforeTheWelcomeAreSentThenEndOfInputSignsOut)
{
    ASSERT_TRUE(StartServer());
    auto pAlice = SignIn(QStringLiteral("alice"));
    // StartChat is used because SignIn would wait for the welcome, and the lines have to be
    // written without waiting for it.
    auto pBob = StartChat({QStringLiteral("--name"), QStringLiteral("bob")});
    pBob->Type(QStringLiteral("first line"));
    pBob->Type(QStringLiteral("/msg alice second line"));
    // End of input takes the place of /quit here. Both lines must still be delivered before the
    // client leaves, which the checks on alice's side show.
    pBob->CloseInput();
    EXPECT_EQ(pBob->WaitForExit(), kExitQuit) << pBob->Errors().toStdString();
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("bob: first line\n")));
    EXPECT_TRUE(pAlice->WaitForOutput(QStringLiteral("[private] bob: second line\n")));
    // The log has to give the same sign-out text as for /quit, so closing the input is not treated
    // as a lost connection.
    EXPECT_TRUE(m_server.WaitForOutput(
        QStringLiteral("[server] bob: Disconnected from server. (Sign out)")));
}

struct SRefusedName
{
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* m_pszCase;
    const char* m_pszName;
};

// GoogleTest finds this by argument type and prints the screen name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const SRefusedName& c, std::ostream* pOut)
{
    *pOut << c.m_pszName;
}

// ChatTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedNameTest : public ChatTest, public ::testing::WithParamInterface<SRefusedName>
{
};

TEST_P(RefusedNameTest, ExitsWithTheServersReason)
{
    ASSERT_TRUE(StartServer());
    // She makes the name "alice" taken in the first case, and in the second she is only the
    // bystander who must not be disturbed.
    auto pAlice = SignIn(QStringLiteral("alice"));
    auto pOther = StartChat({QStringLiteral("--name"), QString::fromUtf8(GetParam().m_pszName)});
    // A refused name has its own exit code, 5, apart from 4 for a refused connection, so a script
    // can tell the two apart.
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
    // With a limit of 1, alice takes the only place and bob's connection is one too many, although
    // his name is free.
    ASSERT_TRUE(StartServer({QStringLiteral("--max-clients"), QStringLiteral("1")}));
    auto pAlice = SignIn(QStringLiteral("alice"));
    auto pBob = StartChat({QStringLiteral("--name"), QStringLiteral("bob")});
    EXPECT_EQ(pBob->WaitForExit(), kExitRefused);
    EXPECT_TRUE(pBob->Errors().contains(
        QStringLiteral("the server refused the connection: Maximum clients reached.")))
        << pBob->Errors().toStdString();
    // The refusal has to come before any sign-in completes, so no welcome may have been printed.
    EXPECT_FALSE(pBob->Output().contains(QStringLiteral("Welcome")));
}

TEST_F(ChatTest, ServerStopClosesTheSessionWithItsText)
{
    ASSERT_TRUE(StartServer());
    auto pAlice = SignIn(QStringLiteral("alice"));
    m_server.Terminate();
    // A closing message from the server gives exit code 6; a connection that just drops gives 1.
    EXPECT_EQ(pAlice->WaitForExit(), kExitClosedByServer);
    EXPECT_TRUE(pAlice->Output().contains(QStringLiteral("*** Connection closed by server.\n")));
    // The server must handle SIGTERM and end by itself. If the signal killed it, WaitForExit would
    // give nothing instead of 0.
    EXPECT_EQ(m_server.WaitForExit(), 0);
}

// Hosts with no listener, each named in the message as an endpoint is written.
TEST_F(ChatTest, HostWithNoListenerCannotBeReached)
{
    struct SCase
    {
        const char* m_pszHost;
        // IPv6 addresses appear in brackets so that their colons stay apart from the one before
        // the port. A host already given in brackets must not get a second pair.
        const char* m_pszShown;
    };
    for (const SCase& c :
         {SCase{"127.0.0.1", "127.0.0.1"}, SCase{"::1", "[::1]"}, SCase{"[::1]", "[::1]"}}) {
        SCOPED_TRACE(c.m_pszHost);
        // No server is started in this test, so the port that StartChat passes on is set by hand,
        // anew for each host.
        m_nPort = FreePort();
        auto pChat = StartChat({QStringLiteral("--name"), QStringLiteral("alice"),
                                QStringLiteral("--host"), QString::fromUtf8(c.m_pszHost)});
        EXPECT_EQ(pChat->WaitForExit(), kExitUnreachable);
        EXPECT_TRUE(pChat->Errors().contains(
            QStringLiteral("cannot reach %1:%2").arg(QString::fromUtf8(c.m_pszShown)).arg(m_nPort)))
            << pChat->Errors().toStdString();
    }
}

namespace {

// The two loopbacks a peer of the client can listen on, and how the client names each.
struct SLoopback
{
    // The listener binds to this address, while the client gets the same loopback as text through
    // --host.
    QHostAddress::SpecialAddress m_address;
    const char* m_pszHost;
    const char* m_pszShown;
};
constexpr SLoopback kLoopbacks[] = {{QHostAddress::LocalHost, "127.0.0.1", "127.0.0.1"},
                                    {QHostAddress::LocalHostIPv6, "::1", "[::1]"}};

} // namespace

// A listener that accepts and never says a word, on IPv4 and IPv6: the client gives up after
// --timeout and says why, instead of waiting for ever.
TEST_F(ChatTest, PeerThatNeverGreetsIsNotAVelintoServer)
{
    for (const SLoopback& c : kLoopbacks) {
        SCOPED_TRACE(c.m_pszHost);
        // Without IPv6 the listen below would fail, and ASSERT_TRUE would end the test for a
        // reason that has nothing to do with the client.
        if (c.m_address == QHostAddress::LocalHostIPv6 && !HasIPv6Loopback())
            continue; // no IPv6 loopback on this machine
        QTcpServer silent;
        ASSERT_TRUE(silent.listen(c.m_address, 0));
        // Port 0 lets the system choose a free port. It is known only after listen, and StartChat
        // reads it from m_nPort.
        m_nPort = silent.serverPort();
        QElapsedTimer clock;
        // Started before the client, so the measured time includes its start-up and can only be
        // longer than its own wait.
        clock.start();
        auto pChat = StartChat({QStringLiteral("--name"), QStringLiteral("alice"),
                                QStringLiteral("--host"), QString::fromUtf8(c.m_pszHost),
                                QStringLiteral("--timeout"), QStringLiteral("1")});
        EXPECT_EQ(pChat->WaitForExit(), kExitUnreachable);
        // A client that gives up at once fails here. The 100 ms below the one-second timeout leave
        // room for a timer that fires slightly early.
        EXPECT_GE(clock.elapsed(), 900);
        // The connection is never taken from the queue, so it is still pending. This shows that
        // the client reached the listener and really waited for a greeting.
        EXPECT_TRUE(silent.hasPendingConnections()); // it did connect
        EXPECT_TRUE(pChat->Errors().contains(
            QStringLiteral("%1:%2 is not a velinto server: it accepted the connection but sent "
                           "no greeting within 1 s")
                .arg(QString::fromUtf8(c.m_pszShown))
                .arg(m_nPort)))
            << pChat->Errors().toStdString();
    }
}

// A peer that answers in some other protocol: the client gives up as with a silent one
// (once what arrived cannot be a greeting, or when --timeout passes) and prints none of it.
TEST_F(ChatTest, PeerSpeakingAnotherProtocolIsNotAVelintoServer)
{
    // The last two are built from a length and a fill byte, because a plain string literal would
    // end at its first zero byte.
    const QByteArray banners[] = {
        "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n",
        "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n",
        QByteArray(64, '\xff'),
        QByteArray(64, '\0'),
    };
    for (const QByteArray& banner : banners) {
        // Hex keeps unprintable bytes out of the trace. 16 digits stand for the first 8 bytes, so
        // the SSH banner shows as 5353482d322e302d.
        SCOPED_TRACE(banner.toHex().left(16).toStdString());
        QTcpServer peer;
        ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
        m_nPort = peer.serverPort();
        // The peer lives in the test's own process, so this handler runs only while WaitForExit
        // pumps the event loop.
        QObject::connect(&peer, &QTcpServer::newConnection,
                         [&] { peer.nextPendingConnection()->write(banner); });
        auto pChat = StartChat({QStringLiteral("--name"), QStringLiteral("alice"),
                                QStringLiteral("--timeout"), QStringLiteral("1")});
        EXPECT_EQ(pChat->WaitForExit(), kExitUnreachable);
        // The text is checked only up to the colon, since the reason after it may differ: the
        // bytes cannot be a greeting, or the time ran out.
        EXPECT_TRUE(pChat->Errors().startsWith(
            QStringLiteral("velinto-chat: 127.0.0.1:%1 is not a velinto server: ").arg(m_nPort)))
            << pChat->Errors().toStdString();
        EXPECT_TRUE(pChat->Output().isEmpty()) << pChat->Output().toStdString();
    }
}

// A peer that greets, takes the sign-in and then drops the connection without a closing
// message, over IPv4 and IPv6.
TEST_F(ChatTest, ConnectionDroppedWithoutClosingMessageIsReportedLost)
{
    for (const SLoopback& c : kLoopbacks) {
        SCOPED_TRACE(c.m_pszHost);
        if (c.m_address == QHostAddress::LocalHostIPv6 && !HasIPv6Loopback())
            continue; // no IPv6 loopback on this machine
        QTcpServer peer;
        ASSERT_TRUE(peer.listen(c.m_address, 0));
        m_nPort = peer.serverPort();
        QTcpSocket* pSocket = nullptr;
        // Declared outside the handlers because one message may arrive in several reads, and bytes
        // fed earlier must still be there for the next one.
        CComDecoder decoder;
        bool bSignedIn = false;
        QObject::connect(&peer, &QTcpServer::newConnection, [&] {
            pSocket = peer.nextPendingConnection();
            // The greeting starts the exchange: its text has to show up in the client's output,
            // and the client then answers with its own sign-in.
            pSocket->write(CComData(COM_SIGNIN, "Server", -1, "Sign in now").Encode());
            QObject::connect(pSocket, &QTcpSocket::readyRead, [&] {
                decoder.Feed(pSocket->readAll());
                CComData msg;
                // Nothing happens until a complete message is decoded. Checking the name and the
                // icon also shows that --name and --icon reached the wire.
                if (decoder.Next(msg) == CComDecoder::EResult::Message &&
                    msg.m_nType == COM_SIGNIN && msg.m_strName == "alice" && msg.m_nIcon == 7) {
                    bSignedIn = true;
                    // abort closes the socket at once, and no closing message was sent before it,
                    // so the client has only the broken connection to go by.
                    pSocket->abort();
                }
            });
        });
        auto pChat = StartChat({QStringLiteral("--name"), QStringLiteral("alice"),
                                QStringLiteral("--icon"), QStringLiteral("7"),
                                QStringLiteral("--host"), QString::fromUtf8(c.m_pszHost)});
        EXPECT_EQ(pChat->WaitForExit(), kExitLost);
        // Shows that the drop came after the sign-in had been read; a connection that failed
        // earlier would not test this case.
        EXPECT_TRUE(bSignedIn);
        EXPECT_TRUE(pChat->Output().contains(QStringLiteral("*** Sign in now\n")));
        EXPECT_TRUE(pChat->Errors().contains(QStringLiteral("lost the connection to %1:%2")
                                                 .arg(QString::fromUtf8(c.m_pszShown))
                                                 .arg(m_nPort)))
            << pChat->Errors().toStdString();
    }
}

struct SBadArguments
{
    const char* m_pszCase;
    QStringList m_args;
    // Only a part of the expected message, so several cases can check just its beginning.
    const char* m_pszReason;
};

void PrintTo(const SBadArguments& c, std::ostream* pOut)
{
    *pOut << c.m_args.join(u' ').toStdString();
}

// Does not use ChatTest, since bad arguments must be reported before any server is needed.
class BadArgumentsTest : public ::testing::TestWithParam<SBadArguments>
{
};

// One line on standard error: the program, the reason, and where to read more.
TEST_P(BadArgumentsTest, ExitsWithUsageError)
{
    CChildProcess chat;
    ASSERT_TRUE(chat.Start(kChat, GetParam().m_args));
    EXPECT_EQ(chat.WaitForExit(), kExitBadArguments);
    const QString strErrors = chat.Errors();
    EXPECT_TRUE(strErrors.startsWith(QStringLiteral("velinto-chat: "))) << strErrors.toStdString();
    EXPECT_TRUE(strErrors.contains(QString::fromUtf8(GetParam().m_pszReason)))
        << strErrors.toStdString();
    EXPECT_TRUE(strErrors.endsWith(QStringLiteral("see --help\n"))) << strErrors.toStdString();
    // Together with the ending checked above, a single newline means that the whole message is one
    // line.
    EXPECT_EQ(strErrors.count(u'\n'), 1) << strErrors.toStdString();
    // Standard output stays empty, so a script reading it never takes an error for chat text.
    EXPECT_TRUE(chat.Output().isEmpty());
}

// The numbers sit just outside the allowed ranges: 0 and 65536 around 1 to 65535, -1 and 10 around
// 0 to 9. In ControlInName the hex escape ends at "[", which is no hex digit, so the name holds a
// real escape character.
INSTANTIATE_TEST_SUITE_P(
    Options, BadArgumentsTest,
    ::testing::Values(
        SBadArguments{"PortZero", {"--port", "0"}, "--port takes a number from 1 to 65535"},
        SBadArguments{"PortTooLarge", {"--port", "65536"}, "--port takes a number"},
        SBadArguments{"PortNotANumber", {"--port", "abc"}, "--port takes a number"},
        SBadArguments{"PortMissingValue", {"--port"}, "Missing value after '--port'"},
        SBadArguments{"IconTooLarge", {"--icon", "10"}, "--icon takes a number from 0 to 9"},
        SBadArguments{"IconNegative", {"--icon", "-1"}, "--icon takes a number"},
        SBadArguments{"EmptyName", {"--name", ""}, "--name needs a screen name"},
        SBadArguments{"ControlInName", {"--name", "a\x1b[2Jb"}, "control characters"},
        SBadArguments{"EmptyHost", {"--host", ""}, "--host needs a host name"},
        SBadArguments{"TimeoutZero", {"--timeout", "0"}, "--timeout takes a number of seconds"},
        SBadArguments{"TimeoutNotANumber", {"--timeout", "soon"}, "--timeout takes a number"},
        SBadArguments{"TimeoutMissingValue", {"--timeout"}, "Missing value after '--timeout'"},
        SBadArguments{
            "ColorUnknown", {"--color", "rainbow"}, "--color takes auto, always or never"},
        SBadArguments{"UnknownOption", {"--colour"}, "Unknown option 'colour'"},
        SBadArguments{"StrayArgument", {"alice"}, "unexpected argument 'alice'"},
        SBadArguments{
            "StrayAfterOptions", {"--port", "4000", "extra"}, "unexpected argument 'extra'"}),
    [](const auto& info) { return std::string(info.param.m_pszCase); });

TEST(ChatOptions, HelpListsEveryOptionAndVersionPrintsIt)
{
    CChildProcess help;
    ASSERT_TRUE(help.Start(kChat, {QStringLiteral("--help")}));
    EXPECT_EQ(help.WaitForExit(), 0);
    // Every option, the keys, the exit codes and the environment it reads.
    for (const char* pszText : {"--host", "--port", "--name", "--icon", "--timeout", "--timestamps",
                                "--color", "--help", "--version", "/msg", "Tab", "Ctrl-C",
                                "Up, Down", "Exit codes:", "3  no velinto server there",
                                "6  closed by the server", "NO_COLOR", "XDG_STATE_HOME"})
        EXPECT_TRUE(help.Output().contains(QString::fromUtf8(pszText))) << pszText;

    // A second object is needed because Start resets neither the collected output nor m_bFinished.
    CChildProcess version;
    ASSERT_TRUE(version.Start(kChat, {QStringLiteral("--version")}));
    EXPECT_EQ(version.WaitForExit(), 0);
    // VELINTO_VERSION has to be a string literal, as it is joined to the text before it when
    // compiled. trimmed takes off the newline at the end.
    EXPECT_EQ(version.Output().trimmed(), QStringLiteral("velinto-chat " VELINTO_VERSION));
}

} // namespace
