/*
 * Runs one chat connection as a state machine on the Qt event loop. Socket bytes pass through the
 * decoder in OnReadyRead and on to HandleMessage, which moves the state from greeting over sign-in
 * and settling towards the running session. Typed lines enter through HandleLine and wait in
 * m_lstPending until StartSession has run. Single-shot timers bound the waits for the connection
 * and greeting, for the user list, and for the server's reaction to a sign-out. The ways out meet
 * in Finish, which acts once and emits the exit code.
 */
#include "tools/velinto-chat/CChatClient.h"

#include "platform/CodePage.h"
#include "tools/velinto-chat/CConsole.h"
#include "tools/velinto-chat/ChatInput.h"

#include <QHostAddress>

namespace {

// Longest wait for the connection to close after a sign-out; when it runs out, the session still
// ends as a normal quit.
constexpr int kLeaveTimeoutMs = 3000;
constexpr qsizetype kReadChunk = 64 * 1024;
// After the welcome the server pauses, then lists who is online in one go: the session starts
// once no entry has come for this long (the list of a server with nobody else on is empty).
constexpr int kSettleMs = 150;
// Keeps a steady flow of list changes from holding up the session: the first 19 restart the timer,
// the 20th lets it run out. The wait after the welcome is thus about 20 * 150 ms = 3 s at most.
constexpr int kMaxSettleRounds = 20;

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

} // namespace

// m_options is declared before m_format and m_strWireName, so it is filled first; both read the
// member, not the parameter that was moved from.
CChatClient::CChatClient(SOptions options, CConsole& console, QObject* pParent)
    : QObject(pParent), m_options(std::move(options)), m_console(console),
      m_format(m_options.m_bTimestamps, m_options.m_bColours),
      m_strWireName(CodePage::FromUnicode(m_options.m_strName))
{
    connect(&m_socket, &QTcpSocket::connected, this, &CChatClient::OnConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &CChatClient::OnReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &CChatClient::OnDisconnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &CChatClient::OnSocketError);

    m_connectTimer.setSingleShot(true);
    // One timer covers two waits, and the state at the time it fires tells which of them failed.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_eState == EState::Connecting)
            Finish(ExitUnreachable, QStringLiteral("cannot reach %1: no answer within %2 s")
                                        .arg(Endpoint())
                                        .arg(m_options.m_nTimeoutSecs));
        else if (m_eState == EState::AwaitingGreeting)
            Finish(ExitUnreachable,
                   QStringLiteral("%1 is not a velinto server: it accepted the connection but "
                                  "sent no greeting within %2 s")
                       .arg(Endpoint())
                       .arg(m_options.m_nTimeoutSecs));
    });
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &CChatClient::StartSession);
    m_leaveTimer.setSingleShot(true);
    connect(&m_leaveTimer, &QTimer::timeout, this, [this] { Finish(ExitQuit); });
}

void CChatClient::Start()
{
    // Started before the connection attempt, so looking up the host name counts towards the limit
    // too.
    m_connectTimer.start(m_options.m_nTimeoutSecs * 1000);
    m_socket.connectToHost(m_options.m_strHost, m_options.m_nPort);
}

QString CChatClient::Endpoint() const
{
    // The brackets keep the port apart from the colons of an IPv6 address: "::1" with port 1500
    // gives "[::1]:1500". A host name does not parse as an address and takes the plain form.
    const QHostAddress address(m_options.m_strHost);
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("[%1]:%2").arg(m_options.m_strHost).arg(m_options.m_nPort);
    return QStringLiteral("%1:%2").arg(m_options.m_strHost).arg(m_options.m_nPort);
}

void CChatClient::OnConnected()
{
    m_eState = EState::AwaitingGreeting;
    // Restarted, so the greeting gets the full time of its own: with 10 s set and a connection
    // made after 9 s, there are 10 more.
    m_connectTimer.start(m_options.m_nTimeoutSecs * 1000);
}

void CChatClient::OnReadyRead()
{
    // Bounded: each turn takes what has arrived, and a finished session stops reading.
    while (m_eState != EState::Done && m_socket.bytesAvailable() > 0) {
        const QByteArray chunk = m_socket.read(kReadChunk);
        if (chunk.isEmpty())
            break;
        // A chunk can hold several messages or end in the middle of one, so Next is asked until it
        // needs more bytes.
        m_decoder.Feed(chunk);
        CComData msg;
        for (;;) {
            const CComDecoder::EResult eResult = m_decoder.Next(msg);
            if (eResult == CComDecoder::EResult::NeedMore)
                break;
            if (eResult == CComDecoder::EResult::Violation) {
                // Before the greeting, unreadable bytes mean that something else answers on this
                // port; later they count as a lost session.
                if (m_eState == EState::AwaitingGreeting)
                    Finish(ExitUnreachable,
                           QStringLiteral("%1 is not a velinto server: what it sent is not a "
                                          "greeting")
                               .arg(Endpoint()));
                else
                    Finish(ExitLost, QStringLiteral("the server sent a message that cannot be "
                                                    "read; connection closed"));
                return;
            }
            HandleMessage(msg);
            // The message may have ended the session; what is left in the decoder is then not
            // handled.
            if (m_eState == EState::Done)
                return;
        }
    }
}

void CChatClient::HandleMessage(const CComData& msg)
{
    switch (msg.m_nType) {
    case COM_SIGNIN:
        // Only the first greeting counts; another one must not sign in a second time.
        if (m_eState != EState::AwaitingGreeting)
            return;
        m_connectTimer.stop();
        // Kept as wire bytes, because chat messages are compared with it byte by byte to tell
        // notices from users' lines.
        m_strServerName = msg.m_strName;
        m_console.PrintLine(m_format.Notice(ForTerminal(msg.m_strText)));
        Send(COM_SIGNIN, {});
        m_eState = EState::SigningIn;
        return;
    case COM_SIGNOUT:
        Finish(ExitNameRefused, QStringLiteral("the screen name \"%1\" was refused: %2")
                                    .arg(m_options.m_strName, ForTerminal(msg.m_strText)));
        return;
    case COM_CHAT:
        // With an empty server name nothing is taken for a notice, not even a message that has an
        // empty name itself.
        if (!m_strServerName.isEmpty() && msg.m_strName == m_strServerName) {
            m_console.PrintLine(m_format.Notice(ForTerminal(msg.m_strText)));
            if (m_eState == EState::SigningIn) {
                // The first notice after signing in is the welcome.
                m_eState = EState::Settling;
                m_settleTimer.start(kSettleMs);
            }
        } else {
            m_console.PrintLine(
                m_format.Chat(ForTerminal(msg.m_strName), ForTerminal(msg.m_strText)));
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
        m_console.PrintLine(
            m_format.PrivateFrom(ForTerminal(msg.m_strName), ForTerminal(msg.m_strText)));
        return;
    default:
        return; // unknown kinds are read and ignored
    }
}

// Keeps m_lstUsers free of duplicates. A name already listed, or a leaver who is not, changes
// nothing: no reprint, and no restart of the settle timer.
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
    PublishNames();
    if (m_eState == EState::Settling) {
        // The list is still coming: shown once it is whole.
        if (++m_nSettleRounds < kMaxSettleRounds)
            m_settleTimer.start(kSettleMs);
        return;
    }
    PrintUsers();
}

void CChatClient::StartSession()
{
    // Leave does not stop the settle timer, so it can still fire after the user has quit during
    // settling.
    if (m_eState != EState::Settling)
        return;
    // Set before the waiting lines run, since the loop and the end-of-input check below both
    // depend on it.
    m_eState = EState::SignedIn;
    PublishNames();
    PrintUsers();
    const QStringList lstPending = std::exchange(m_lstPending, {});
    // A quit among the waiting lines changes the state, and the rest is dropped: of "hello",
    // "/quit", "bye" only "hello" is sent.
    for (const QString& strLine : lstPending) {
        if (m_eState == EState::SignedIn)
            Execute(strLine);
    }
    // The input had ended before the session started; HandleEndOfInput only noted it then.
    if (m_bInputEnded && m_eState == EState::SignedIn)
        Leave();
}

void CChatClient::PublishNames()
{
    // The own name leads the list, so completion offers it as well; SendPrivate accepts it as a
    // recipient.
    QStringList lstNames{m_options.m_strName};
    for (const QByteArray& strName : m_lstUsers)
        lstNames.append(CodePage::ToUnicode(strName));
    m_console.SetNames(lstNames);
}

void CChatClient::PrintUsers()
{
    QStringList lstOthers;
    for (const QByteArray& strName : m_lstUsers)
        lstOthers.append(ForTerminal(strName));
    m_console.PrintLine(m_format.Users(m_options.m_strName, lstOthers));
}

void CChatClient::HandleClosing(const CComData& msg)
{
    const QString strText = ForTerminal(msg.m_strText);
    // The state picks the exit code. From the welcome on, this is the end of a session and the
    // text is also printed as a notice; before that, the server has turned the client away.
    if (m_eState == EState::SignedIn || m_eState == EState::Settling ||
        m_eState == EState::Leaving) {
        m_console.PrintLine(m_format.Notice(strText));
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
        m_lstPending.append(strLine); // handled in order once the session has started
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

void CChatClient::Interrupt()
{
    // A second interrupt does not wait for the server any longer; a first one may come while
    // leaving for another reason (a closed terminal ends the input and sends SIGHUP).
    if (++m_nInterrupts > 1 && m_eState == EState::Leaving) {
        Finish(ExitQuit);
        return;
    }
    // Lines still waiting are given up here, whereas the end of input lets them go out first.
    m_lstPending.clear();
    Leave();
}

void CChatClient::Execute(const QString& strLine)
{
    const SChatInput input = ParseChatInput(strLine);
    switch (input.m_eKind) {
    case SChatInput::EKind::Nothing:
        return;
    case SChatInput::EKind::Chat:
        // The text goes out in the wire encoding, while the line printed next comes from the typed
        // text and needs no answer from the server.
        Send(COM_CHAT, CodePage::FromUnicode(input.m_strText));
        m_console.PrintLine(m_format.Chat(m_options.m_strName, input.m_strText));
        return;
    case SChatInput::EKind::Private:
        SendPrivate(input.m_strRecipient, input.m_strText);
        return;
    case SChatInput::EKind::Quit:
        Leave();
        return;
    case SChatInput::EKind::Users:
        PrintUsers();
        return;
    case SChatInput::EKind::Help:
        m_console.PrintLine(ChatInputHelp());
        return;
    case SChatInput::EKind::Error:
        m_console.PrintError(input.m_strText);
        return;
    }
}

// Checks the recipient before anything is sent, so a refused message leaves only an error line.
void CChatClient::SendPrivate(const QString& strRecipient, const QString& strText)
{
    const QByteArray strWireRecipient = CodePage::FromUnicode(strRecipient);
    // Names are compared as wire bytes, so upper and lower case must match. The own name is tested
    // separately because the list is meant for the others.
    if (strWireRecipient != m_strWireName && !m_lstUsers.contains(strWireRecipient)) {
        m_console.PrintError(
            QStringLiteral("nobody named \"%1\" is online; nothing sent (/users shows who is)")
                .arg(strRecipient));
        return;
    }
    // The server reads the recipient up to the first colon.
    if (strWireRecipient.contains(':')) {
        m_console.PrintError(QStringLiteral("\"%1\" cannot get private messages (the name holds "
                                            "a colon); nothing sent")
                                 .arg(strRecipient));
        return;
    }
    // The recipient travels inside the text: "hi" for Bob is sent as "Bob: hi".
    Send(COM_PRIVATE, strWireRecipient + ": " + CodePage::FromUnicode(strText));
    m_console.PrintLine(m_format.PrivateTo(strRecipient, strText));
}

// After the greeting the server is told and given time to close. While connecting or waiting for
// the greeting there is nothing to sign out from, and the session ends at once.
void CChatClient::Leave()
{
    if (m_eState == EState::SigningIn || m_eState == EState::Settling ||
        m_eState == EState::SignedIn) {
        Send(COM_SIGNOUT, {});
        // Set before the socket closes: OnDisconnected reads it to tell a quit from a lost
        // connection.
        m_eState = EState::Leaving;
        m_leaveTimer.start(kLeaveTimeoutMs);
        // Written out first, then closed; OnDisconnected ends the session.
        m_socket.disconnectFromHost();
        return;
    }
    Finish(ExitQuit);
}

// Each message carries the own name and icon; the sign-in and sign-out differ from a chat line by
// their type and empty text.
void CChatClient::Send(qint32 nType, const QByteArray& strText)
{
    m_socket.write(CComData(nType, m_strWireName, m_options.m_nIcon, strText).Encode());
}

void CChatClient::OnDisconnected()
{
    OnReadyRead(); // what arrived with the end of the stream
    // A last message, such as a closing notice, may already have finished the session; its exit
    // code stands and no lost connection is reported.
    if (m_eState == EState::Done)
        return;
    if (m_eState == EState::Leaving)
        Finish(ExitQuit);
    else
        Finish(ExitLost, QStringLiteral("lost the connection to %1").arg(Endpoint()));
}

// While connecting, the socket's error text is the reason shown. Later errors count as a lost
// connection only if the socket is no longer connected; while leaving, the quit takes its course.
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
    // The first reason to end wins; later calls neither print nor emit.
    if (m_eState == EState::Done)
        return;
    // Set before the socket is touched: abort can emit disconnected, and OnDisconnected must find
    // the session over.
    m_eState = EState::Done;
    m_connectTimer.stop();
    m_settleTimer.stop();
    m_leaveTimer.stop();
    if (!strError.isEmpty())
        m_console.PrintError(strError);
    m_socket.flush(); // the sign-out, when leaving without waiting for the server
    m_socket.abort();
    // Emitted last, when the timers are stopped and the socket is closed.
    emit finished(nExitCode);
}
