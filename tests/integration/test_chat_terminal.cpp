// velinto-chat on a terminal, as a person uses it: line editing, completion, history, lines
// arriving while one is typed, Ctrl-C. The terminal is a pseudo-terminal the test holds.
#include "tests/integration/CPtyProcess.h"
#include "tests/integration/CTerminalScreen.h"
#include "tests/integration/ChatFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

constexpr char kLeft[] = "\x1b[D";
constexpr char kRight[] = "\x1b[C";
constexpr char kUp[] = "\x1b[A";

QByteArray Repeat(const char* pszKeys, int nTimes)
{
    return QByteArray(pszKeys).repeated(nTimes);
}

class ChatTerminalTest : public ChatTest
{
protected:
    void SetUp() override
    {
        if (!CPtyProcess::Available())
            GTEST_SKIP() << "this machine hands out no pseudo-terminals";
    }

    // carol on a terminal, signed in and with her session started; without colours unless
    // lstEnv says otherwise (the first of two settings of a variable counts).
    std::unique_ptr<CPtyProcess> StartTerminal(const QStringList& extraArgs = {},
                                               const QStringList& lstEnv = {})
    {
        auto pTerminal = std::make_unique<CPtyProcess>();
        QStringList args{QStringLiteral("--port"), QString::number(m_nPort),
                         QStringLiteral("--name"), QStringLiteral("carol")};
        EXPECT_TRUE(
            pTerminal->Start(kChat, args + extraArgs,
                             QStringList{QStringLiteral("XDG_STATE_HOME=") + m_state.path()} +
                                 lstEnv + QStringList{QStringLiteral("NO_COLOR=1")}));
        EXPECT_TRUE(pTerminal->WaitForOutput("Users: carol (you)")) << pTerminal->Output().data();
        return pTerminal;
    }

    // Types keys and Enter; true once the server relayed exactly strSent from carol.
    bool SendsExactly(CPtyProcess& terminal, const QByteArray& keys, const QString& strSent)
    {
        const qsizetype nFrom = m_server.Output().size();
        terminal.Type(keys + '\r');
        return ServerLogged(QStringLiteral("[clients] carol: %1\n").arg(strSent), nFrom);
    }

    QString HistoryFile() const { return m_state.filePath(QStringLiteral("velinto-chat/history")); }

    QTemporaryDir m_state;
};

struct SEditCase
{
    const char* m_pszCase;
    QByteArray m_keys;
    const char* m_pszSent;
};

TEST_F(ChatTerminalTest, EditingKeysSendExactlyTheEditedLine)
{
    ASSERT_TRUE(StartServer());
    auto pBob = SignIn(QStringLiteral("bob"));
    // In the C locale too, which a user's environment may well leave: the terminal still
    // speaks UTF-8 and keys move over characters, not bytes.
    auto pCarol = StartTerminal({}, {QStringLiteral("LC_ALL=C")});
    const SEditCase cases[] = {
        {"ArrowsInsideTheLine",
         "helo wrld" + Repeat(kLeft, 3) + "o" + "\x1b[H" + Repeat(kRight, 3) + "l", "hello world"},
        // Home and End as tmux and the Linux console send them.
        {"HomeEndTmuxStyle", QByteArray("ab\x1b[1~X\x1b[4~Z"), "XabZ"},
        {"HomeEndXtermStyle", QByteArray("cd\x1bOHX\x1bOFZ"), "XcdZ"},
        {"CtrlACtrlE", QByteArray("mid\x01<\x05>"), "<mid>"},
        {"BackspaceAndDelete", QByteArray("helloo\x7f!\x01\x1b[3~J"), "Jello!"},
        {"KillAndYank", QByteArray("hello world\x01\x0bsay \x19"), "say hello world"},
        {"KillWordAndLine",
         QByteArray("one two three\x17\x17"
                    "2 \x15uno"),
         "uno"},
        {"KillWordBackwards",
         QByteArray("one two three\x17\x17"
                    "2"),
         "one 2"},
        {"NonAsciiMovedOver", QByteArray("caf\xc3\xa9 5 \xe2\x82\xac") + Repeat(kLeft, 4) + "x",
         "caféx 5 €"},
    };
    for (const SEditCase& c : cases) {
        SCOPED_TRACE(c.m_pszCase);
        const QString strSent = QString::fromUtf8(c.m_pszSent);
        const qsizetype nStart = pCarol->Output().size();
        EXPECT_TRUE(SendsExactly(*pCarol, c.m_keys, strSent)) << m_server.Output().toStdString();
        EXPECT_TRUE(pBob->WaitForOutput(QStringLiteral("carol: %1\n").arg(strSent)));
        // Shown back as sent, in place of the input line, and a fresh prompt below.
        const QStringList lstExpected{QStringLiteral("carol: %1").arg(strSent),
                                      QStringLiteral("carol>")};
        const auto screen = [&] {
            CTerminalScreen terminal(80, 7);
            terminal.Feed(pCarol->Output().mid(nStart));
            return terminal.Rows();
        };
        EXPECT_TRUE(PumpUntil([&] { return screen() == lstExpected; }, CChildProcess::kTimeoutMs))
            << screen().join(u'\n').toStdString();
    }
    // A paste of two lines is two lines, each sent as pasted.
    const qsizetype nFrom = m_server.Output().size();
    EXPECT_TRUE(SendsExactly(*pCarol, "\x1b[200~pasted one\npasted two\x1b[201~",
                             QStringLiteral("pasted two")));
    EXPECT_TRUE(ServerLogged(QStringLiteral("[clients] carol: pasted one\n"), nFrom));
    // No escape sequence or control character reached the others.
    EXPECT_FALSE(pBob->Output().contains(u'?')) << pBob->Output().toStdString();
    EXPECT_FALSE(pBob->Output().contains(QStringLiteral("[D")));
}

// The rows a terminal nColumns wide shows for strText written from its first column.
QStringList Wrapped(const QString& strText, int nColumns)
{
    QStringList lstRows;
    for (qsizetype i = 0; i < strText.size(); i += nColumns)
        lstRows.append(strText.mid(i, nColumns));
    while (!lstRows.isEmpty() && lstRows.last().endsWith(u' '))
        lstRows.last().chop(1);
    return lstRows;
}

// Something happens while carol is half-way through a line: what she typed stays as it was,
// on the screen (below whatever arrived) and in what is sent.
TEST_F(ChatTerminalTest, InputLineSurvivesIncomingLinesAndResizes)
{
    ASSERT_TRUE(StartServer());
    auto pBob = SignIn(QStringLiteral("bob"));
    auto pCarol = StartTerminal();
    std::unique_ptr<CChildProcess> pDan;
    int nColumns = 80;
    const QByteArray longLine = "long" + QByteArray(90, 'x') + ' ';
    struct SCase
    {
        const char* m_pszCase;
        QByteArray m_typed;
        std::function<void()> m_interrupt;
        QStringList m_lstAbove; // the rows printed above the input line
    };
    const SCase cases[] = {
        {"IncomingChatLine",
         "half ",
         [&] { pBob->Type(QStringLiteral("are you there?")); },
         {QStringLiteral("bob: are you there?")}},
        {"IncomingPrivateMessage",
         "half ",
         [&] { pBob->Type(QStringLiteral("/msg carol psst")); },
         {QStringLiteral("[private] bob: psst")}},
        {"SomeoneJoins",
         "half ",
         [&] { pDan = SignIn(QStringLiteral("dan")); },
         {QStringLiteral("*** dan joinned US!"), QStringLiteral("Users: carol (you), bob, dan")}},
        // An input line that wraps is taken off the screen whole.
        {"IncomingWhileTheLineWraps",
         longLine,
         [&] { pBob->Type(QStringLiteral("wrapped?")); },
         {QStringLiteral("bob: wrapped?")}},
        {"TerminalResized",
         "half ",
         [&] {
             nColumns = 60;
             pCarol->Resize(30, nColumns);
         },
         {}},
        // Ctrl-Z, and on at once: nothing here stops the group, as a shell would not hold it.
        {"SuspendedAndContinued", "half ", [&] { pCarol->Type("\x1a"); }, {}},
    };
    int nRow = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszCase);
        const qsizetype nStart = pCarol->Output().size();
        pCarol->Type(c.m_typed);
        ASSERT_TRUE(pCarol->WaitForOutput(c.m_typed.right(10), nStart));
        const qsizetype nBefore = pCarol->Output().size();
        c.m_interrupt();
        // What the screen shows from the prompt's row down.
        const QStringList lstExpected =
            c.m_lstAbove +
            Wrapped(QStringLiteral("carol> ") + QString::fromUtf8(c.m_typed), nColumns);
        const auto screen = [&] {
            CTerminalScreen terminal(nColumns, 7);
            terminal.Feed(pCarol->Output().mid(nStart));
            return terminal.Rows();
        };
        EXPECT_TRUE(PumpUntil([&] { return screen() == lstExpected; }, CChildProcess::kTimeoutMs))
            << screen().join(u'\n').toStdString();
        // Keys still edit: the terminal is back in the editor's hands.
        ++nRow;
        EXPECT_TRUE(
            SendsExactly(*pCarol, "typed " + QByteArray::number(nRow) + kLeft + "#",
                         QString::fromUtf8(c.m_typed) + QStringLiteral("typed #%1").arg(nRow)));
        // The terminal itself echoes nothing (it would show the Left key as "^[[D").
        EXPECT_FALSE(pCarol->Output().mid(nBefore).contains("^["))
            << pCarol->Output().mid(nBefore).data();
    }
}

TEST_F(ChatTerminalTest, TabCompletesCommandsAndNamesOnline)
{
    ASSERT_TRUE(StartServer());
    auto pBob = SignIn(QStringLiteral("bob"));
    auto pDan = SignIn(QStringLiteral("dan smith"));
    auto pCarol = StartTerminal();
    struct SCase
    {
        const char* m_pszCase;
        QByteArray m_keys;
        CChildProcess* m_pRecipient;
        const char* m_pszReceived;
    };
    const SCase cases[] = {
        {"CommandThenName", "/m\tbo\thi", pBob.get(), "[private] carol: hi\n"},
        {"NameWithBlankIsQuoted", "/msg da\tyo", pDan.get(), "[private] carol: yo\n"},
        {"InsideAnOpenQuote", "/msg \"dan s\tnear", pDan.get(), "[private] carol: near\n"},
        {"AnyCase", "/msg BO\tcase", pBob.get(), "[private] carol: case\n"},
        {"AddressedAtLineStart", "bo\tlook", pBob.get(), "carol: bob: look\n"},
        {"NameInsideALine", "ask bo\tnow", pBob.get(), "carol: ask bob now\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszCase);
        pCarol->Type(c.m_keys + '\r');
        EXPECT_TRUE(c.m_pRecipient->WaitForOutput(QString::fromUtf8(c.m_pszReceived)))
            << pCarol->Output().data();
    }
    // A name that is not online completes to nothing: the line goes out as typed.
    EXPECT_TRUE(SendsExactly(*pCarol, "zed\t!", QStringLiteral("zed!")));
}

TEST_F(ChatTerminalTest, HistoryIsRecalledAndKeptForTheNextSession)
{
    ASSERT_TRUE(StartServer());
    auto pBob = SignIn(QStringLiteral("bob"));
    {
        auto pCarol = StartTerminal();
        EXPECT_TRUE(SendsExactly(*pCarol, "first line", QStringLiteral("first line")));
        EXPECT_TRUE(SendsExactly(*pCarol, "second line", QStringLiteral("second line")));
        // Up, and Up again, in this session.
        EXPECT_TRUE(
            SendsExactly(*pCarol, Repeat(kUp, 2) + " again", QStringLiteral("first line again")));
        pCarol->Type("\x04"); // Ctrl-D on an empty line
        EXPECT_EQ(pCarol->WaitForExit(), kExitQuit);
        EXPECT_TRUE(
            ServerLogged(QStringLiteral("[server] carol: Disconnected from server. (Sign out)")));
    }
    QFile history(HistoryFile());
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_EQ(history.readAll(), QByteArray("first line\nsecond line\nfirst line again\n"));
    history.close();
    EXPECT_EQ(QFileInfo(HistoryFile()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());

    auto pCarol = StartTerminal();
    EXPECT_TRUE(SendsExactly(*pCarol, Repeat(kUp, 2), QStringLiteral("second line")));
    // Ctrl-R searches back.
    EXPECT_TRUE(SendsExactly(*pCarol,
                             "\x12"
                             "again",
                             QStringLiteral("first line again")));
}

TEST_F(ChatTerminalTest, HistoryFileStaysBounded)
{
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(QDir().mkpath(m_state.filePath(QStringLiteral("velinto-chat"))));
    QFile history(HistoryFile());
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    for (int i = 0; i < 1500; ++i)
        history.write("old " + QByteArray::number(i) + '\n');
    history.close();
    {
        auto pCarol = StartTerminal();
        // The newest of the old lines is the one Up brings back.
        EXPECT_TRUE(SendsExactly(*pCarol, kUp, QStringLiteral("old 1499")));
        EXPECT_TRUE(SendsExactly(*pCarol, "new line", QStringLiteral("new line")));
        pCarol->Type("/quit\r");
        EXPECT_EQ(pCarol->WaitForExit(), kExitQuit);
    }
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    const QList<QByteArray> lstLines = history.readAll().split('\n');
    // The newest lines up to the bound: 998 of the old ones and the two of this session.
    ASSERT_EQ(lstLines.size(), 1001) << "lines, and the empty piece after the last line end";
    EXPECT_EQ(lstLines.first(), QByteArray("old 502"));
    EXPECT_EQ(lstLines[998], QByteArray("new line"));
    EXPECT_EQ(lstLines[999], QByteArray("/quit"));
}

// However the session ends, the half-typed line goes nowhere and the terminal is left as it
// was found: line mode with echo, bracketed paste off, no input line on the screen.
TEST_F(ChatTerminalTest, EveryWayOutLeavesTheTerminalClean)
{
    ASSERT_TRUE(StartServer());
    auto pBob = SignIn(QStringLiteral("bob"));
    struct SCase
    {
        const char* m_pszCase;
        std::function<void(CPtyProcess&)> m_leave;
        int m_nExit;
        bool m_bSignsOut;
        QStringList m_lstScreen; // what is shown after the input line is gone
    };
    const SCase cases[] = {
        {"CtrlC", [](CPtyProcess& terminal) { terminal.Type("\x03"); }, kExitQuit, true, {}},
        {"CtrlDOnAnEmptyLine",
         [](CPtyProcess& terminal) { terminal.Type("\x15\x04"); },
         kExitQuit,
         true,
         {}},
        {"Quit", [](CPtyProcess& terminal) { terminal.Type("\x15/quit\r"); }, kExitQuit, true, {}},
        // Last: the server is gone after it.
        {"ServerStops",
         [&](CPtyProcess&) { m_server.Terminate(); },
         kExitClosedByServer,
         false,
         {QStringLiteral("*** Connection closed by server."),
          QStringLiteral("velinto-chat: the server closed the connection: Connection closed by "
                         "server.")}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszCase);
        auto pCarol = StartTerminal();
        EXPECT_FALSE(pCarol->InLineMode());
        const qsizetype nBefore = pCarol->Output().size();
        pCarol->Type("not sent");
        ASSERT_TRUE(pCarol->WaitForOutput("carol> not sent"));
        const qsizetype nLog = m_server.Output().size();
        c.m_leave(*pCarol);
        EXPECT_EQ(pCarol->WaitForExit(), c.m_nExit);
        const QString strSignOut =
            QStringLiteral("[server] carol: Disconnected from server. (Sign out)");
        if (c.m_bSignsOut) {
            EXPECT_TRUE(ServerLogged(strSignOut, nLog));
        } else {
            EXPECT_EQ(m_server.WaitForExit(), 0);
            EXPECT_FALSE(m_server.Output().mid(nLog).contains(strSignOut));
        }
        EXPECT_FALSE(m_server.Output().contains(QStringLiteral("not sent")));
        EXPECT_TRUE(pCarol->InLineMode());
        const QByteArray tail = pCarol->Output().mid(nBefore);
        EXPECT_GT(tail.lastIndexOf("\x1b[?2004l"), tail.lastIndexOf("\x1b[?2004h")) << tail.data();
        CTerminalScreen screen(80, 7);
        screen.Feed(tail);
        EXPECT_EQ(screen.Rows(), c.m_lstScreen) << tail.data();
    }
}

TEST_F(ChatTerminalTest, ClosedTerminalSignsOut)
{
    ASSERT_TRUE(StartServer());
    auto pBob = SignIn(QStringLiteral("bob"));
    auto pCarol = StartTerminal();
    pCarol->Type("half typed");
    ASSERT_TRUE(pCarol->WaitForOutput("carol> half typed"));
    pCarol->HangUp();
    EXPECT_EQ(pCarol->WaitForExit(), kExitQuit);
    EXPECT_TRUE(
        ServerLogged(QStringLiteral("[server] carol: Disconnected from server. (Sign out)")))
        << m_server.Output().toStdString();
    EXPECT_TRUE(pBob->WaitForOutput(QStringLiteral("*** carol have leaved!\n")));
    EXPECT_FALSE(m_server.Output().contains(QStringLiteral("half typed")));
}

TEST_F(ChatTerminalTest, ColoursFollowColorAndNoColor)
{
    ASSERT_TRUE(StartServer());
    struct SCase
    {
        const char* m_pszCase;
        QStringList m_args;
        QStringList m_lstEnv;
        bool m_bColours;
    };
    const SCase cases[] = {
        {"AutoOnATerminal", {}, {QStringLiteral("NO_COLOR=")}, true},
        {"AutoWithNoColor", {}, {QStringLiteral("NO_COLOR=1")}, false},
        {"NeverOnATerminal",
         {QStringLiteral("--color=never")},
         {QStringLiteral("NO_COLOR=")},
         false},
        {"AlwaysBeatsNoColor",
         {QStringLiteral("--color=always")},
         {QStringLiteral("NO_COLOR=1")},
         true},
    };
    int nRow = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszCase);
        auto pCarol = StartTerminal(c.m_args, c.m_lstEnv);
        const QString strLine = QStringLiteral("ping %1").arg(++nRow);
        ASSERT_TRUE(SendsExactly(*pCarol, strLine.toUtf8(), strLine));
        const QByteArray plain = "carol: " + strLine.toUtf8() + "\r\n";
        const QByteArray coloured = "carol\x1b[0m: " + strLine.toUtf8() + "\r\n";
        ASSERT_TRUE(pCarol->WaitForOutput(c.m_bColours ? coloured : plain));
        EXPECT_EQ(pCarol->Output().contains(coloured), c.m_bColours);
        pCarol->Type("/quit\r");
        EXPECT_EQ(pCarol->WaitForExit(), kExitQuit);
        // The server saw the text only, whatever the screen showed.
        EXPECT_FALSE(m_server.Output().contains(u'\x1b'));
    }
}

} // namespace
