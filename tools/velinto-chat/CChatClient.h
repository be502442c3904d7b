#pragma once

#include "service/CComData.h"
#include "service/CComDecoder.h"
#include "tools/velinto-chat/CLineFormat.h"

#include <QByteArrayList>
#include <QObject>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

class CConsole;

// One chat session with a Velinto server: connects, waits for the greeting, signs in, prints
// what arrives as readable lines on the console and sends what the user types. Texts on the
// wire are Windows-1252; what it prints and reads is UTF-8.
class CChatClient : public QObject
{
    Q_OBJECT

public:
    // Exit codes of the program, one per way a session ends.
    enum EExit
    {
        ExitQuit = 0,           // /quit, end of input, Ctrl-C
        ExitLost = 1,           // the connection broke or ended without a closing message
        ExitBadArguments = 2,   // a command-line option is wrong
        ExitUnreachable = 3,    // no velinto server there: unreachable, or it never greets
        ExitRefused = 4,        // the server turned the connection away (client limit)
        ExitNameRefused = 5,    // the screen name is taken
        ExitClosedByServer = 6, // the server stopped or kicked this user
    };

    struct SOptions
    {
        QString m_strHost = QStringLiteral("127.0.0.1");
        quint16 m_nPort = 1500;
        QString m_strName;
        qint32 m_nIcon = 0;
        int m_nTimeoutSecs = 10; // for the connection, then for the greeting
        bool m_bTimestamps = false;
        bool m_bColours = false;
    };

    CChatClient(SOptions options, CConsole& console, QObject* pParent = nullptr);

    void Start();
    // A line the user typed (without its line end).
    void HandleLine(const QString& strLine);
    // Standard input ended: leave as /quit does, once what was typed before has been sent.
    void HandleEndOfInput();
    // Ctrl-C or a stop request: sign out and leave; a second one leaves at once.
    void Interrupt();

signals:
    void finished(int nExitCode);

private:
    enum class EState
    {
        Connecting,
        AwaitingGreeting,
        SigningIn,
        Settling, // welcomed; the list of those online is still arriving
        SignedIn,
        Leaving,
        Done
    };

    void OnConnected();
    void OnReadyRead();
    void OnDisconnected();
    void OnSocketError(QAbstractSocket::SocketError eError);
    void HandleMessage(const CComData& msg);
    void HandleUserList(const CComData& msg);
    void HandleClosing(const CComData& msg);
    void StartSession();
    void Execute(const QString& strLine);
    void SendPrivate(const QString& strRecipient, const QString& strText);
    void Leave();
    void Send(qint32 nType, const QByteArray& strText);
    void Finish(int nExitCode, const QString& strError = {});
    void PrintUsers();
    void PublishNames();
    QString Endpoint() const;

    SOptions m_options;
    CConsole& m_console;
    CLineFormat m_format;
    QByteArray m_strWireName;   // own screen name, Windows-1252
    QByteArray m_strServerName; // the server's own name, from its greeting
    EState m_eState = EState::Connecting;
    QTcpSocket m_socket;
    CComDecoder m_decoder;
    QTimer m_connectTimer; // connection, then greeting
    QTimer m_settleTimer;
    int m_nSettleRounds = 0;
    QTimer m_leaveTimer;
    QByteArrayList m_lstUsers; // the others online, in the order the server listed them
    QStringList m_lstPending;  // lines typed before the session started
    bool m_bInputEnded = false;
    int m_nInterrupts = 0;
};
