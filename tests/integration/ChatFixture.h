#pragma once

#include "tests/support/CChildProcess.h"

#include <gtest/gtest.h>

#include <memory>

inline const QString kServer = QStringLiteral(VELINTO_SERVER_BINARY);
inline const QString kChat = QStringLiteral(VELINTO_CHAT_BINARY);

// Exit codes of velinto-chat.
constexpr int kExitQuit = 0;
constexpr int kExitLost = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitUnreachable = 3;
constexpr int kExitRefused = 4;
constexpr int kExitNameRefused = 5;
constexpr int kExitClosedByServer = 6;

// The real headless server on a free loopback port, and velinto-chat clients against it.
class ChatTest : public ::testing::Test
{
protected:
    // Starts the headless server on a free port; false when it did not come up.
    bool StartServer(const QStringList& extraArgs = {});
    std::unique_ptr<CChildProcess> StartChat(const QStringList& extraArgs);
    // A client signed in as strName: its welcome has arrived.
    std::unique_ptr<CChildProcess> SignIn(const QString& strName, int nIcon = 0);
    // Waits until the server's log holds strText from character nFrom on; returns whether it
    // did.
    bool ServerLogged(const QString& strText, qsizetype nFrom = 0);

    CChildProcess m_server;
    quint16 m_nPort = 0;
};
