#pragma once

#include "service/CComData.h"
#include "service/CComDecoder.h"

#include <QByteArrayList>
#include <QObject>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

// One chat session with a Velinto server: connects, waits for the greeting, signs in, prints
// what arrives as readable lines on standard output and sends what the user types. Texts on
// the wire are Windows-1252; what it prints and reads is UTF-8.
class CChatClient : public QObject
{
    Q_OBJECT

public:
    // Exit codes of the program, one per way a session ends.
    enum EExit
    {
        ExitQuit = 0,           // /quit or end of input
        ExitLost = 1,           // the connection broke or ended without a closing message
        ExitBadArguments = 2,   // a command-line option is wrong
        ExitUnreachable = 3,    // the host cannot be reached (no route, refused, not found)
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
    };

    explicit CChatClient(SOptions options, QObject* pParent = nullptr);

    void Start();
    // A line the user typed (without its line end).
    void HandleLine(const QString& strLine);
    // Standard input ended: leave as /quit does, once what was typed before has been sent.
    void HandleEndOfInput();

signals:
    void Finished(int nExitCode);

private:
    enum class EState
    {
        Connecting,
        AwaitingGreeting,
        SigningIn,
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
    void Execute(const QString& strLine);
    void Leave();
    void Send(qint32 nType, const QByteArray& strText);
    void Finish(int nExitCode, const QString& strError = {});
    void PrintUsers();
    QString Endpoint() const;

    SOptions m_options;
    QByteArray m_strWireName;   // own screen name, Windows-1252
    QByteArray m_strServerName; // the server's own name, from its greeting
    EState m_eState = EState::Connecting;
    QTcpSocket m_socket;
    CComDecoder m_decoder;
    QTimer m_connectTimer;
    QTimer m_leaveTimer;
    QByteArrayList m_lstUsers; // the others online, in the order the server listed them
    QStringList m_lstPending;  // lines typed before the session started
    bool m_bInputEnded = false;
};
