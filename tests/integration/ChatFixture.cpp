/*
 * Starts the server and chat clients as child processes on one shared port, m_nPort. StartServer
 * picks that port, and each client started later is pointed at it, so a test without the server
 * must set m_nPort itself. SignIn builds on StartChat.
 */
#include "tests/integration/ChatFixture.h"

bool ChatTest::StartServer(const QStringList& extraArgs)
{
    m_nPort = FreePort();
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--port"),
                     QString::number(m_nPort)};
    args += extraArgs;
    // Waiting for the log line keeps clients from connecting before the server listens.
    return m_server.Start(kServer, args) &&
           m_server.WaitForOutput(
               QStringLiteral("Server started and online on port %1!").arg(m_nPort));
}

std::unique_ptr<CChildProcess> ChatTest::StartChat(const QStringList& extraArgs)
{
    auto pChat = std::make_unique<CChildProcess>();
    QStringList args{QStringLiteral("--port"), QString::number(m_nPort)};
    args += extraArgs;
    EXPECT_TRUE(pChat->Start(kChat, args));
    return pChat;
}

std::unique_ptr<CChildProcess> ChatTest::SignIn(const QString& strName, int nIcon)
{
    auto pChat = StartChat(
        {QStringLiteral("--name"), strName, QStringLiteral("--icon"), QString::number(nIcon)});
    EXPECT_TRUE(
        pChat->WaitForOutput(QStringLiteral("*** Welcome %1. Session started!").arg(strName)))
        << pChat->Output().toStdString() << pChat->Errors().toStdString();
    return pChat;
}

bool ChatTest::ServerLogged(const QString& strText, qsizetype nFrom)
{
    // nFrom counts characters of the decoded log, not bytes, so take it from
    // m_server.Output().size().
    return PumpUntil([&] { return m_server.Output().indexOf(strText, nFrom) >= 0; },
                     CChildProcess::kTimeoutMs);
}
