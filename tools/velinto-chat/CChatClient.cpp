#include "tools/velinto-chat/CChatClient.h"

#include "platform/CodePage.h"
#include "tools/velinto-chat/ChatInput.h"

#include <cstdio>

namespace {

constexpr int kConnectTimeoutMs = 10000;
constexpr int kLeaveTimeoutMs = 3000;
constexpr qsizetype kReadChunk = 64 * 1024;

// A wire text for the terminal: control characters (a server could send escape sequences)
// become "?", tabs a blank.
QString ForTerminal(const QByteArray& strWire)
{
    QString str = CodePage::ToUnicode(strWire);
    for (QChar& ch : str) {
        if (ch == u'\t')
            ch = u' ';
        else if (ch.category() == QChar::Other_Control)
            ch = u'?';
    }
    return str;
}

void PrintLine(const QString& strLine)
{
    const QByteArray utf8 = strLine.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintError(const QString& strLine)
{
    const QByteArray utf8 = QStringLiteral("velinto-chat: %1\n").arg(strLine).toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stderr);
    std::fflush(stderr);
}

} // namespace

CChatClient::CChatClient(SOptions options, QObject* pParent)
    : QObject(pParent), m_options(std::move(options)),
      m_strWireName(CodePage::FromUnicode(m_options.m_strName))
{
    connect(&m_socket, &QTcpSocket::connected, this, &CChatClient::OnConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &CChatClient::OnReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &CChatClient::OnDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &CChatClient::OnSocketError);

    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_eState == EState::Connecting)
            Finish(ExitUnreachable, QStringLiteral("cannot reach %1: no answer within %2 seconds")
                                        .arg(Endpoint())
                                        .arg(kConnectTimeoutMs / 1000));
    });
    m_leaveTimer.setSingleShot(true);
    connect(&m_leaveTimer, &QTimer::timeout, this, [this] { Finish(ExitQuit); });
}

void CChatClient::Start()
{
    m_connectTimer.start(kConnectTimeoutMs);
    m_socket.connectToHost(m_options.m_strHost, m_options.m_nPort);
}

QString CChatClient::Endpoint() const
{
    return QStringLiteral("%1:%2").arg(m_options.m_strHost).arg(m_options.m_nPort);
}

void CChatClient::OnConnected()
{
    m_connectTimer.stop();
    m_eState = EState::AwaitingGreeting;
}

void CChatClient::OnReadyRead()
{
    // Bounded: each turn takes what has arrived, and a finished session stops reading.
    while (m_eState != EState::Done && m_socket.bytesAvailable() > 0) {
        const QByteArray chunk = m_socket.read(kReadChunk);
        if (chunk.isEmpty())
            break;
        m_decoder.Feed(chunk);
        CComData msg;
        for (;;) {
            const CComDecoder::EResult eResult = m_decoder.Next(msg);
            if (eResult == CComDecoder::EResult::NeedMore)
                break;
            if (eResult == CComDecoder::EResult::Violation) {
                Finish(ExitLost, QStringLiteral("the server sent a message that cannot be "
                                                "read; connection closed"));
                return;
            }
            HandleMessage(msg);
            if (m_eState == EState::Done)
                return;
        }
    }
}

void CChatClient::HandleMessage(const CComData& msg)
{
    switch (msg.m_nType) {
    case COM_SIGNIN:
        if (m_eState != EState::AwaitingGreeting)
            return;
        m_strServerName = msg.m_strName;
        PrintLine(QStringLiteral("*** %1").arg(ForTerminal(msg.m_strText)));
        Send(COM_SIGNIN, {});
        m_eState = EState::SigningIn;
        return;
    case COM_SIGNOUT:
        Finish(ExitNameRefused, QStringLiteral("the screen name \"%1\" was refused: %2")
                                    .arg(m_options.m_strName, ForTerminal(msg.m_strText)));
        return;
    case COM_CHAT:
        if (!m_strServerName.isEmpty() && msg.m_strName == m_strServerName) {
            PrintLine(QStringLiteral("*** %1").arg(ForTerminal(msg.m_strText)));
            if (m_eState == EState::SigningIn) {
                // The first notice after signing in is the welcome: the session has started.
                m_eState = EState::SignedIn;
                const QStringList lstPending = std::exchange(m_lstPending, {});
                for (const QString& strLine : lstPending) {
                    if (m_eState == EState::SignedIn)
                        Execute(strLine);
                }
                if (m_bInputEnded && m_eState == EState::SignedIn)
                    Leave();
            }
        } else {
            PrintLine(QStringLiteral("%1: %2").arg(ForTerminal(msg.m_strName),
                                                   ForTerminal(msg.m_strText)));
        }
        return;
    case COM_CLOSED:
        HandleClosing(msg);
        return;
    case COM_USER:
    case COM_USERLEFT:
        HandleUserList(msg);
        return;
    case COM_PRIVATE:
        PrintLine(QStringLiteral("[private] %1: %2")
                      .arg(ForTerminal(msg.m_strName), ForTerminal(msg.m_strText)));
        return;
    default:
        return; // unknown kinds are read and ignored
    }
}

void CChatClient::HandleUserList(const CComData& msg)
{
    // Connections that have not signed in yet are listed with an empty name: not shown.
    if (msg.m_strText.isEmpty())
        return;
    const qsizetype nAt = m_lstUsers.indexOf(msg.m_strText);
    if (msg.m_nType == COM_USER && nAt < 0)
        m_lstUsers.append(msg.m_strText);
    else if (msg.m_nType == COM_USERLEFT && nAt >= 0)
        m_lstUsers.removeAt(nAt);
    else
        return;
    PrintUsers();
}

void CChatClient::PrintUsers()
{
    QStringList lstNames{QStringLiteral("%1 (you)").arg(m_options.m_strName)};
    for (const QByteArray& strName : m_lstUsers)
        lstNames.append(ForTerminal(strName));
    PrintLine(QStringLiteral("Users: %1").arg(lstNames.join(QStringLiteral(", "))));
}

void CChatClient::HandleClosing(const CComData& msg)
{
    const QString strText = ForTerminal(msg.m_strText);
    if (m_eState == EState::SignedIn || m_eState == EState::Leaving) {
        PrintLine(QStringLiteral("*** %1").arg(strText));
        Finish(ExitClosedByServer,
               QStringLiteral("the server closed the connection: %1").arg(strText));
    } else {
        Finish(ExitRefused, QStringLiteral("the server refused the connection: %1").arg(strText));
    }
}

void CChatClient::HandleLine(const QString& strLine)
{
    if (m_eState == EState::Leaving || m_eState == EState::Done)
        return;
    if (m_eState != EState::SignedIn) {
        m_lstPending.append(strLine); // handled in order once the server has welcomed us
        return;
    }
    Execute(strLine);
}

void CChatClient::HandleEndOfInput()
{
    // Lines piped in are still sent: the session ends once it has started and they are out.
    m_bInputEnded = true;
    if (m_eState == EState::SignedIn)
        Leave();
}

void CChatClient::Execute(const QString& strLine)
{
    const SChatInput input = ParseChatInput(strLine);
    switch (input.m_eKind) {
    case SChatInput::EKind::Nothing:
        return;
    case SChatInput::EKind::Chat:
        Send(COM_CHAT, CodePage::FromUnicode(input.m_strText));
        return;
    case SChatInput::EKind::Private:
        Send(COM_PRIVATE, CodePage::FromUnicode(
                              QStringLiteral("%1: %2").arg(input.m_strRecipient, input.m_strText)));
        return;
    case SChatInput::EKind::Quit:
        Leave();
        return;
    case SChatInput::EKind::Users:
        PrintUsers();
        return;
    case SChatInput::EKind::Help:
        PrintLine(ChatInputHelp());
        return;
    case SChatInput::EKind::Error:
        PrintError(input.m_strText);
        return;
    }
}

void CChatClient::Leave()
{
    if (m_eState == EState::SigningIn || m_eState == EState::SignedIn) {
        Send(COM_SIGNOUT, {});
        m_eState = EState::Leaving;
        m_leaveTimer.start(kLeaveTimeoutMs);
        // Written out first, then closed; OnDisconnected ends the session.
        m_socket.disconnectFromHost();
        return;
    }
    Finish(ExitQuit);
}

void CChatClient::Send(qint32 nType, const QByteArray& strText)
{
    m_socket.write(CComData(nType, m_strWireName, m_options.m_nIcon, strText).Encode());
}

void CChatClient::OnDisconnected()
{
    OnReadyRead(); // what arrived with the end of the stream
    if (m_eState == EState::Done)
        return;
    if (m_eState == EState::Leaving)
        Finish(ExitQuit);
    else
        Finish(ExitLost, QStringLiteral("lost the connection to %1").arg(Endpoint()));
}

void CChatClient::OnSocketError(QAbstractSocket::SocketError eError)
{
    if (m_eState == EState::Connecting) {
        Finish(ExitUnreachable,
               QStringLiteral("cannot reach %1: %2").arg(Endpoint(), m_socket.errorString()));
        return;
    }
    // The end of a stream is reported by OnDisconnected, with what arrived before it.
    if (eError != QAbstractSocket::RemoteHostClosedError && m_eState != EState::Leaving &&
        m_socket.state() != QAbstractSocket::ConnectedState)
        OnDisconnected();
}

void CChatClient::Finish(int nExitCode, const QString& strError)
{
    if (m_eState == EState::Done)
        return;
    m_eState = EState::Done;
    m_connectTimer.stop();
    m_leaveTimer.stop();
    if (!strError.isEmpty())
        PrintError(strError);
    m_socket.abort();
    emit Finished(nExitCode);
}
