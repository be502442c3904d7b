// What velinto-chat shows its user about what was sent, refused or received, and how it
// leaves on a signal, driven through pipes against the real headless server.
#include "tests/integration/ChatFixture.h"

#include <QRegularExpression>

#include <csignal>

namespace {

// One typed line: what the sender sees (on standard output or as an error), who receives
// what, and what must not reach the server at all.
struct SFeedbackCase
{
    const char* m_pszLine;
    const char* m_pszShown;     // on the sender's standard output; "" for none
    const char* m_pszError;     // on the sender's standard error; "" for none
    const char* m_pszRecipient; // "bob" or "dan smith"; "" when nobody gets it
    const char* m_pszReceived;
    const char* m_pszNotOnServer; // "" when the line reaches the server
};

constexpr SFeedbackCase kFeedback[] = {
    {"hello all", "carol: hello all\n", "", "bob", "carol: hello all\n", ""},
    {"/msg bob psst", "-> bob: psst\n", "", "bob", "[private] carol: psst\n", ""},
    {"/msg \"dan smith\" over here", "-> dan smith: over here\n", "", "dan smith",
     "[private] carol: over here\n", ""},
    {"/msg \"dan smith\"   spaced   ", "-> dan smith: spaced\n", "", "dan smith",
     "[private] carol: spaced\n", ""},
    {"/msg nobody hi", "", "nobody named \"nobody\" is online; nothing sent", "", "", "nobody: hi"},
    // A name is matched whole: a part of it reaches nobody.
    {"/msg dan hi", "", "nobody named \"dan\" is online; nothing sent", "", "", "dan: hi"},
    {"/msg \"dan smith hi", "", "usage: /msg NAME text", "", "", "dan smith hi"},
    {"/msg bob", "", "usage: /msg NAME text", "", "", "[clients] carol: bob\n"},
    {"/nick carl", "", "unknown command /nick", "", "", "nick carl"},
    // The server reads a private message's recipient up to the first colon.
    {"/msg re:x hi", "", "\"re:x\" cannot get private messages (the name holds a colon)", "", "",
     "re:x: hi"},
    // An escape sequence typed into a pipe never goes out: the text around it does.
    {"cursor\x1b[Dleft", "carol: cursor[Dleft\n", "", "bob", "carol: cursor[Dleft\n", "\x1b"},
};

TEST_F(ChatTest, EachTypedLineIsShownBackOrRefusedLocally)
{
    ASSERT_TRUE(StartServer());
    auto pBob = SignIn(QStringLiteral("bob"));
    auto pDan = SignIn(QStringLiteral("dan smith"));
    auto pRex = SignIn(QStringLiteral("re:x"));
    auto pCarol = SignIn(QStringLiteral("carol"));
    ASSERT_TRUE(
        pCarol->WaitForOutput(QStringLiteral("Users: carol (you), bob, dan smith, re:x\n")));
    int nRow = 0;
    for (const SFeedbackCase& c : kFeedback) {
        SCOPED_TRACE(c.m_pszLine);
        const qsizetype nOut = pCarol->Output().size();
        const qsizetype nErr = pCarol->Errors().size();
        pCarol->Type(QString::fromUtf8(c.m_pszLine));
        // A line after each row: once the server has it, whatever the row sent has arrived.
        const QString strMark = QStringLiteral("mark %1").arg(++nRow);
        pCarol->Type(strMark);
        ASSERT_TRUE(ServerLogged(QStringLiteral("[clients] carol: %1\n").arg(strMark)));
        ASSERT_TRUE(pCarol->WaitForOutput(QStringLiteral("carol: %1\n").arg(strMark)));
        const QString strOut = pCarol->Output().mid(nOut);
        const QString strErr = pCarol->Errors().mid(nErr);
        const QString strExpectedOut =
            QString::fromUtf8(c.m_pszShown) + QStringLiteral("carol: %1\n").arg(strMark);
        EXPECT_EQ(strOut, strExpectedOut);
        if (*c.m_pszError) {
            EXPECT_TRUE(strErr.startsWith(QStringLiteral("velinto-chat: ") +
                                          QString::fromUtf8(c.m_pszError)))
                << strErr.toStdString();
        } else {
            EXPECT_TRUE(strErr.isEmpty()) << strErr.toStdString();
        }
        if (*c.m_pszRecipient) {
            CChildProcess& recipient = QByteArray(c.m_pszRecipient) == "bob" ? *pBob : *pDan;
            EXPECT_TRUE(recipient.WaitForOutput(QString::fromUtf8(c.m_pszReceived)));
        }
        if (*c.m_pszNotOnServer) {
            EXPECT_FALSE(m_server.Output().contains(QString::fromUtf8(c.m_pszNotOnServer)));
        }
    }
    // Nothing went astray: the private messages only to their own recipients.
    EXPECT_FALSE(pBob->Output().contains(QStringLiteral("over here")));
    EXPECT_FALSE(pDan->Output().contains(QStringLiteral("psst")));
}

TEST_F(ChatTest, TimestampsAndColoursOnRequest)
{
    ASSERT_TRUE(StartServer());
    auto pBob = SignIn(QStringLiteral("bob"));
    struct SCase
    {
        const char* m_pszCase;
        QStringList m_args;
        const char* m_pszPattern; // of the line bob's chat line is shown as
    };
    const SCase cases[] = {
        {"Plain", {}, R"(^bob: hi there$)"},
        {"Timestamps", {"--timestamps"}, R"(^\[\d\d:\d\d\] bob: hi there$)"},
        {"ColourAlways", {"--color=always"}, R"(^\x1b\[\d+mbob\x1b\[0m: hi there$)"},
        // auto: only on a terminal, and this output is a pipe.
        {"ColourAuto", {"--color", "auto"}, R"(^bob: hi there$)"},
        {"ColourNever", {"--color=never", "--timestamps"}, R"(^\[\d\d:\d\d\] bob: hi there$)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.m_pszCase);
        const QString strName = QStringLiteral("reader-%1").arg(QString::fromUtf8(c.m_pszCase));
        auto pReader = StartChat(QStringList{QStringLiteral("--name"), strName} + c.m_args);
        ASSERT_TRUE(pReader->WaitForOutput(QStringLiteral("Users: ")));
        pBob->Type(QStringLiteral("hi there"));
        ASSERT_TRUE(pReader->WaitForOutput(QStringLiteral(": hi there\n")));
        const QRegularExpression pattern(QString::fromUtf8(c.m_pszPattern),
                                         QRegularExpression::MultilineOption);
        EXPECT_TRUE(pattern.match(pReader->Output()).hasMatch()) << pReader->Output().toStdString();
        if (c.m_args.contains(QStringLiteral("--timestamps"))) {
            // Every line, the server's notices included.
            for (const QString& strLine : pReader->Output().split(u'\n', Qt::SkipEmptyParts))
                EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\[\d\d:\d\d\] )"))
                                .match(strLine)
                                .hasMatch())
                    << strLine.toStdString();
        }
        pReader->CloseInput();
        EXPECT_EQ(pReader->WaitForExit(), kExitQuit);
    }
}

// Ctrl-C, a stop request and a closed terminal all sign out before leaving: the others see
// a sign-out, not a dropped connection.
TEST_F(ChatTest, SignalsSignOutBeforeLeaving)
{
    ASSERT_TRUE(StartServer());
    auto pBob = SignIn(QStringLiteral("bob"));
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(nSignal);
        const QString strName = QStringLiteral("leaver%1").arg(nSignal);
        auto pLeaver = SignIn(strName);
        ASSERT_TRUE(pBob->WaitForOutput(QStringLiteral("*** %1 joinned US!\n").arg(strName)));
        pLeaver->Signal(nSignal);
        EXPECT_EQ(pLeaver->WaitForExit(), kExitQuit) << pLeaver->Errors().toStdString();
        EXPECT_TRUE(ServerLogged(
            QStringLiteral("[server] %1: Disconnected from server. (Sign out)").arg(strName)));
        EXPECT_TRUE(pBob->WaitForOutput(QStringLiteral("*** %1 have leaved!\n").arg(strName)));
        EXPECT_FALSE(m_server.Output().contains(
            QStringLiteral("%1: Connection closed by client.").arg(strName)));
    }
}

} // namespace
