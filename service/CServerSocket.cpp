/*
 * Accepts connections on one or more addresses, keeps them in a registry in arrival order, and
 * runs a protocol of sign-ins, chat lines and private messages over them. Input arrives through
 * OnInput; HandleRead decodes it and Dispatch picks the handler, while replies go to one
 * connection as a message or to several as spans encoded once in the scheduler's arena. A sign-in
 * pauses message handling, and its announcements run in the callback given to the scheduler. The
 * list, the name index and the message total describe the same entries and must change together.
 * An entry is unlinked before its connection closes, so later messages pass it by.
 */
#include "service/CServerSocket.h"

#include "platform/CResourceModule.h"
#include "platform/ResourceIds.h"
#include "platform/TextFormat.h"
#include "platform/TimeFormat.h"
#include "service/CClientSocket.h"
#include "service/CClosingConnections.h"
#include "service/IServiceRoutes.h"
#include "service/ScreenName.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/socket.h>

namespace {

// The description of a connection that ended inside a message.
constexpr char kEndOfFileText[] = "An attempt was made to access an unnamed file past its end.";

// SignOut and DropClient build this before they remove the entry, because the record is gone by
// the time they report.
SPeerEvent PeerEvent(SPeerEvent::EKind eKind, const CClientRecord& record)
{
    return {eKind, record.m_strAddress, record.m_nPort};
}

std::time_t Now()
{
    return std::time(nullptr);
}

QByteArray ServerName()
{
    return LoadWireString(IDS_SERVER_NAME);
}

// A string-table text with its "%s" filled with a screen name.
QByteArray Formatted(int nId, const QByteArray& strArg)
{
    return TextFormat::Fill(LoadWireString(nId), {strArg});
}

// "%s: %s" from a name and a string-table text.
QByteArray NameColon(const QByteArray& strName, int nId)
{
    return strName + ": " + LoadWireString(nId);
}

CComData ServerMessage(qint32 nType, qint32 nIcon, QByteArray strText)
{
    return CComData(nType, ServerName(), nIcon, std::move(strText));
}

// Every connection costs a descriptor: allow as many as the system lets this process have.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    // A process may raise its soft limit up to the hard one without privileges, for example from
    // 1024 to 4096. If either call fails the old limit stays in force and listening goes on.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

// The scheduler gets two ways back into this object: DropClient for a connection that has to go
// and HandleRead for one whose input is to be handled.
CServerSocket::CServerSocket(IServiceRoutes* pRoutes, SServiceLimits limits,
                             CClosingConnections* pClosing)
    : m_pRoutes(pRoutes), m_limits(limits), m_pClosing(pClosing),
      m_turns([this](CClientSocket* pSocket, EDrop eReason) { DropClient(pSocket, eReason); },
              [this](CClientSocket* pSocket) { HandleRead(pSocket); }, this)
{
    m_turns.SetBacklogProbe([this] { return TotalPending(); });
    m_timerAcceptRetry.setSingleShot(true);
    // One timer serves the whole set of listeners. Connections still waiting keep their sockets
    // readable, so the notifiers fire again once they are enabled.
    connect(&m_timerAcceptRetry, &QTimer::timeout, this, [this] {
        for (QSocketNotifier* pNotifier : m_vecAcceptNotifiers)
            pNotifier->setEnabled(true);
    });
}

CServerSocket::~CServerSocket()
{
    // The order matters: first the scheduler and the timer stop, so neither calls back into an
    // object being taken apart, then the notifiers go before the sockets they watch are closed.
    m_turns.Stop();
    m_timerAcceptRetry.stop();
    qDeleteAll(std::exchange(m_vecAcceptNotifiers, {}));
    m_vecExtraListeners.clear();
    // The farewell is encoded through m_turns, which still exists here because members are
    // destroyed after this body has run.
    CloseAll();
    RefreshUsers();
    close();
}

// Listening is all or nothing: when one address fails, the listeners and notifiers already set up
// for earlier addresses are taken down again. Clients left from an earlier start are closed first.
bool CServerSocket::StartListening(quint16 nPort, int nMaxClients,
                                   const QList<QHostAddress>& lstListen)
{
    m_nMaxClients = nMaxClients;
    if (!m_lstClients.empty())
        CloseAll();
    RaiseDescriptorLimit();
    qDeleteAll(std::exchange(m_vecAcceptNotifiers, {}));
    m_vecExtraListeners.clear();
    m_strListenError.clear();
    const QList<QHostAddress> lstAddresses =
        lstListen.isEmpty() ? QList<QHostAddress>{QHostAddress::AnyIPv4} : lstListen;
    for (const QHostAddress& address : lstAddresses) {
        // This object listens on the first address, one more server on each further one.
        QTcpServer* pServer = this;
        if (isListening()) {
            m_vecExtraListeners.push_back(std::make_unique<QTcpServer>());
            pServer = m_vecExtraListeners.back().get();
        }
        // The system's maximum: a storm of connection attempts must not overflow the backlog
        // while the server is busy sending user lists.
        pServer->setListenBacklogSize(SOMAXCONN);
        if (!pServer->listen(address, nPort)) {
            // The text is built before the cleanup below, which destroys pServer when it is one of
            // the extra listeners.
            m_strListenError =
                Endpoint(address.toString(), nPort) + QStringLiteral(": ") + pServer->errorString();
            qDeleteAll(std::exchange(m_vecAcceptNotifiers, {}));
            m_vecExtraListeners.clear();
            close();
            return false;
        }
        // Accepting is ours: QTcpServer would retry a failing accept on every loop turn.
        pServer->pauseAccepting();
        const auto fd = static_cast<int>(pServer->socketDescriptor());
        auto* pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // The descriptor is captured by value, so a single handler serves whichever listener
        // became readable.
        connect(pNotifier, &QSocketNotifier::activated, this, [this, fd] { OnAcceptReady(fd); });
        m_vecAcceptNotifiers.push_back(pNotifier);
    }
    return true;
}

QStringList CServerSocket::Endpoints() const
{
    QStringList endpoints;
    if (isListening())
        endpoints << Endpoint(serverAddress().toString(), serverPort());
    for (const auto& pListener : m_vecExtraListeners)
        endpoints << Endpoint(pListener->serverAddress().toString(), pListener->serverPort());
    return endpoints;
}

QString CServerSocket::Endpoint(const QString& strAddress, int nPort)
{
    const QString strHost = strAddress.contains(u':') ? u'[' + strAddress + u']' : strAddress;
    return strHost + u':' + QString::number(nPort);
}

// Ends in one of three ways: the batch is used up, nothing is waiting, or accepting failed and
// rests. With 100 connections waiting, one call takes up to 64 and the socket, still readable,
// triggers another call for the rest.
void CServerSocket::OnAcceptReady(int fd)
{
    // A batch per notification, so a connect storm cannot starve the connections' input.
    for (int i = 0; i < kAcceptBatch; ++i) {
        // Both flags are set as the descriptor is created, so there is no moment in which a child
        // process could inherit it or a read on it could block.
        const int nAccepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (nAccepted >= 0) {
            // A success ends the failure period, so the next shortage is logged again.
            m_bAcceptFailed = false;
            AcceptClient(nAccepted);
            continue;
        }
        // Linux hands the new connection's own pending network error to accept: that one
        // connection is lost, the listener is fine.
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO || errno == EPERM ||
            errno == ENETDOWN || errno == ENETUNREACH || errno == EHOSTDOWN ||
            errno == EHOSTUNREACH || errno == ENONET || errno == ENOPROTOOPT || errno == EOPNOTSUPP)
            continue;
        // The backlog is empty, which is the normal end of a batch.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors or memory. The waiting connection keeps the socket readable, so
        // trying again at once would only spin: rest, then try again.
        if (!m_bAcceptFailed) {
            m_bAcceptFailed = true;
            ShowPeerEvent({SPeerEvent::EKind::Error, {}, 0}, ServerName(), -1,
                          LoadWireString(IDS_OUT_OF_DESCRIPTORS));
        }
        // Descriptors and memory are shared by the whole process, so a shortage met on one
        // listener concerns the others too and they rest together.
        for (QSocketNotifier* pNotifier : m_vecAcceptNotifiers)
            pNotifier->setEnabled(false);
        m_timerAcceptRetry.start(kAcceptRetryMs);
        return;
    }
}

void CServerSocket::AcceptClient(qintptr nDescriptor)
{
    auto* pSocket = new CClientSocket(this, m_turns.Arena(), nDescriptor, m_limits);
    if (!pSocket->IsUsable()) {
        delete pSocket; // closes the descriptor; nothing refers to it yet
        return;
    }
    // A child only so that it lives in the listener's thread: its registry entry owns it, and
    // once closed the closing holder keeps it until its last bytes have left.
    pSocket->setParent(this);
    SPeerEvent peer{SPeerEvent::EKind::Accepted, pSocket->PeerAddress(), pSocket->PeerPort()};
    // The newcomer is not in the registry yet, so the count covers the others: with a limit of 2
    // and two entries present, a third connection is refused. A limit of -1 means none.
    if (m_nMaxClients != -1 && GetClientCount() >= m_nMaxClients) {
        // A refused connection gets its reason and is closed without ever having a registry entry,
        // which is why DropClient has to cope with a connection that has no record.
        pSocket->SendData(ServerMessage(COM_CLOSED, 0, LoadWireString(IDS_MAX_CLIENTS_REACHED)));
        pSocket->Close();
        peer.m_eKind = SPeerEvent::EKind::Refused;
        ShowPeerEvent(peer, ServerName(), -1, LoadWireString(IDS_CONNECTION_REFUSED));
        return;
    }
    pSocket->SendData(ServerMessage(COM_SIGNIN, -1, LoadWireString(IDS_GREETING)));
    ShowPeerEvent(peer, ServerName(), -1, {});
    // From here on the record owns the connection. Its name stays empty until a sign-in succeeds,
    // and an empty name is what marks an entry as not signed in.
    auto pRecord = std::make_unique<CClientRecord>(pSocket);
    pRecord->m_strAddress = peer.m_strAddress;
    pRecord->m_nPort = peer.m_nPort;
    pRecord->m_nSocket = static_cast<qint32>(nDescriptor);
    pRecord->m_tConnect = Now();
    m_lstClients.push_back(std::move(pRecord));
}

// Handles as many complete messages as the buffer holds, one at a time, until the input runs
// short, the connection closes or handling is paused.
void CServerSocket::HandleRead(CClientSocket* pSocket)
{
    CComData msg;
    // Dispatch may remove the entry and close the connection, and this test still reads the socket
    // afterwards, so a closed connection has to outlive the call.
    while (pSocket->IsOpen()) {
        // Tested before each message because a sign-in can start a pause in the middle of the
        // buffer. If a sign-in and a chat line arrive together, the chat line stays buffered and
        // the scheduler is asked to come back to it.
        if (m_turns.IsPaused()) {
            if (!pSocket->IsBufferEmpty())
                m_turns.ResumeLater(pSocket);
            return;
        }
        const CComDecoder::EResult r = pSocket->Decoder().Next(msg);
        if (r == CComDecoder::EResult::NeedMore)
            return;
        if (r == CComDecoder::EResult::Violation) {
            DropClient(pSocket, EDrop::Violation);
            return;
        }
        Dispatch(pSocket, msg);
    }
}

void CServerSocket::Dispatch(CClientSocket* pSocket, const CComData& msg)
{
    switch (msg.m_nType) {
    case COM_SIGNIN:
        SignIn(msg, pSocket);
        break;
    case COM_SIGNOUT:
        SignOut(msg, pSocket);
        break;
    case COM_CHAT:
        Chat(msg, pSocket);
        break;
    case COM_PRIVATE:
        Private(msg, pSocket);
        break;
    default:
        break; // read completely, then ignored
    }
}

// A name is refused when it resembles the server's own or belongs to another connection. The
// asking connection is left out of the comparison, so it may sign in again under the name it
// already has.
bool CServerSocket::IsNameTaken(const CComData& msg, const CClientSocket* pSocket) const
{
    if (ScreenName::IsLookAlike(msg.m_strName, ServerName()))
        return true;
    if (msg.m_strName.isEmpty()) {
        // Every entry that has not signed in has the empty name.
        return std::any_of(m_lstClients.begin(), m_lstClients.end(), [&](const auto& pRecord) {
            return pRecord->Socket() != pSocket && pRecord->m_strName.isEmpty();
        });
    }
    const CClientRecord* pHolder = FindByName(msg.m_strName);
    return pHolder && pHolder->Socket() != pSocket;
}

// A sliding window over the entry's own sign-ins; a bound of zero or less switches it off. With a
// bound of 3 and sign-ins at 0, 200 and 400 ms, one at 900 ms is refused, while at 1000 ms the
// first has expired and it is allowed.
bool CServerSocket::AllowSignIn(CClientRecord& record)
{
    if (m_limits.m_nMaxSignInsPerSecond <= 0)
        return true;
    // A steady clock in milliseconds, so setting the system time neither lengthens nor shortens
    // the window.
    const qint64 nNow = QDeadlineTimer::current().deadline();
    std::erase_if(record.m_vecSignIns,
                  [&](qint64 nTime) { return nNow - nTime >= kSignInWindowMs; });
    if (std::ssize(record.m_vecSignIns) >= m_limits.m_nMaxSignInsPerSecond)
        return false;
    record.m_vecSignIns.push_back(nNow);
    return true;
}

// Checks the rate, then the length, then whether the name is free; a failure ends the connection.
// On success the newcomer is welcomed at once, and the others hear of it in the pause callback.
void CServerSocket::SignIn(const CComData& msg, CClientSocket* pSocket)
{
    // Every sign-in pauses everybody's messages: one connection may not keep doing that.
    if (pSocket->Record() && !AllowSignIn(*pSocket->Record())) {
        DropClient(pSocket, EDrop::Violation);
        return;
    }
    // The length is counted in bytes, not characters, so a name with multi-byte letters reaches
    // the limit sooner.
    if (msg.m_strName.size() > m_limits.m_nMaxNameLength) {
        const QByteArray strWhy = TextFormat::Fill(LoadWireString(IDS_NAME_TOO_LONG),
                                                   {QByteArray::number(msg.m_strName.size()),
                                                    QByteArray::number(m_limits.m_nMaxNameLength)});
        // Reported before the refusal, which destroys the record that the event and the registered
        // name are read from. The client itself gets the same reply as for a taken name.
        ShowPeerEvent(PeerEvent(SPeerEvent::EKind::Refused, *pSocket->Record()), ServerName(), -1,
                      RegisteredName(pSocket) + ": " + strWhy);
        RefuseSignIn(pSocket);
        return;
    }
    if (IsNameTaken(msg, pSocket)) {
        RefuseSignIn(pSocket);
        return;
    }
    CClientRecord* pRecord = pSocket->Record();
    SetName(*pRecord, msg.m_strName);
    pRecord->m_nIcon = msg.m_nIcon;
    pSocket->SignedIn();
    pSocket->SendData(ServerMessage(COM_CHAT, -1, Formatted(IDS_WELCOME, msg.m_strName)));

    // By the time this runs the connection may have been deleted, so it is held through a guarded
    // pointer, and the message is copied because the caller's is reused for the next one.
    m_turns.Pause([this, pGuard = QPointer<CClientSocket>(pSocket), msg] {
        CClientSocket* pJoined = pGuard.data();
        // Two separate cases are covered: the socket no longer exists, or it exists but its entry
        // has left the registry.
        if (pJoined && pJoined->Record()) {
            const CComData notice(COM_CHAT, ServerName(), pJoined->Record()->m_nIcon,
                                  Formatted(IDS_JOINED, msg.m_strName));
            Broadcast(Now(), notice, pJoined);
        }
        // These two run even if the newcomer has gone, so the window and the clients still get the
        // current registry.
        RefreshUsers();
        SendUserLists();
        if (pJoined && pJoined->Record()) {
            ShowPeerEvent(PeerEvent(SPeerEvent::EKind::Info, *pJoined->Record()), msg.m_strName,
                          msg.m_nIcon, LoadWireString(IDS_SIGNED_IN));
        } else {
            // Without a record there is no peer address to report, so the plain event is used.
            ShowServerEvent(msg.m_strName, msg.m_nIcon, LoadWireString(IDS_SIGNED_IN));
        }
    });
}

// The reply is queued before the removal closes the connection. An entry that already had a name
// is also announced as having left, by RemoveClient.
void CServerSocket::RefuseSignIn(CClientSocket* pSocket)
{
    pSocket->SendData(ServerMessage(COM_SIGNOUT, -1, LoadWireString(IDS_NAME_TAKEN)));
    RemoveClient(pSocket);
    // The window must not keep listing an entry that is gone.
    RefreshUsers();
}

void CServerSocket::SignOut(const CComData& msg, CClientSocket* pSocket)
{
    // A message has to carry the name its connection is registered under; a mismatch is ignored
    // without an answer. Chat and Private apply the same test.
    if (msg.m_strName != RegisteredName(pSocket))
        return;
    const SPeerEvent peer = PeerEvent(SPeerEvent::EKind::Info, *pSocket->Record());
    RemoveClient(pSocket);
    RefreshUsers();
    // Sent after the removal, so the leaving connection is no longer among the receivers.
    SendUserLeft(msg.m_strName);
    ShowPeerEvent(peer, msg.m_strName, msg.m_nIcon, LoadWireString(IDS_SIGNED_OUT));
}

void CServerSocket::Chat(const CComData& msg, CClientSocket* pSocket)
{
    if (msg.m_strName != RegisteredName(pSocket))
        return;
    // One time is used for both the report and the history line, so the two agree.
    const std::time_t t = Now();
    if (m_pRoutes)
        m_pRoutes->ShowClientEvent(t, msg.m_strName, msg.m_nIcon, msg.m_strText);
    Broadcast(t, msg, pSocket);
}

void CServerSocket::Private(const CComData& msg, CClientSocket* pSocket)
{
    if (msg.m_strName != RegisteredName(pSocket))
        return;
    // The routes receive the full text with the recipient's name in front, while the recipient
    // receives just the body. Unlike a chat line, a private one is not added to the history.
    if (m_pRoutes)
        m_pRoutes->ShowClientEvent(Now(), msg.m_strName, msg.m_nIcon, msg.m_strText);
    ForwardPrivate(msg);
}

void CServerSocket::ForwardPrivate(const CComData& msg)
{
    // The first colon splits the text: in "Anna: hi" it stands at 4, so the recipient is "Anna"
    // and the body starts at 6 with "hi". A name that itself contains a colon therefore cannot be
    // addressed this way.
    const qsizetype nColon = msg.m_strText.indexOf(':');
    const QByteArray strRecipient = nColon < 0 ? QByteArray() : msg.m_strText.left(nColon);
    CClientRecord* pRecipient = FindByName(strRecipient);
    // The sender is not told that nobody has this name.
    if (!pRecipient)
        return;
    // The body starts two characters after the colon (the colon and its blank).
    const qsizetype nBody = nColon + 2;
    // For "Anna:" the body would start at 6, past the size of 5, so an empty body is sent.
    const QByteArray strBody =
        nBody < msg.m_strText.size() ? msg.m_strText.mid(nBody) : QByteArray();
    pRecipient->Socket()->SendData(CComData(COM_PRIVATE, msg.m_strName, msg.m_nIcon, strBody));
}

void CServerSocket::SendUserLists()
{
    // Each entry's kind 5 message is encoded once, all of them back to back; connection i gets
    // the run before its own entry and the run after it.
    const std::size_t n = m_lstClients.size();
    std::vector<qsizetype> vecOffsets;
    vecOffsets.reserve(n + 1);
    CTurnArena::SSpan all{};
    // The spans must lie without gaps, so nothing else may be encoded while this loop runs.
    // Entries of 10, 20 and 30 bytes starting at 100 give the offsets 100, 110 and 130.
    for (const auto& pRecord : m_lstClients) {
        const CTurnArena::SSpan span =
            Encode(CComData(COM_USER, ServerName(), pRecord->m_nIcon, pRecord->m_strName));
        if (vecOffsets.empty())
            all.m_nOffset = span.m_nOffset;
        vecOffsets.push_back(span.m_nOffset);
        all.m_nSize += span.m_nSize;
    }
    // The end of the run closes the table, so that entry i + 1 also exists for the last
    // connection; in the example it is 160.
    vecOffsets.push_back(all.m_nOffset + all.m_nSize);
    for (std::size_t i = 0; i < n; ++i) {
        CClientSocket* pSocket = m_lstClients[i]->Socket();
        // In the example the middle connection gets 10 bytes from 100 and 30 bytes from 130. The
        // first connection has an empty run before it and the last an empty run after it.
        pSocket->SendSpan({all.m_nOffset, vecOffsets[i] - all.m_nOffset});
        pSocket->SendSpan({vecOffsets[i + 1], all.m_nOffset + all.m_nSize - vecOffsets[i + 1]});
    }
}

void CServerSocket::SendUserLeft(const QByteArray& strName)
{
    const CTurnArena::SSpan span = Encode(ServerMessage(COM_USERLEFT, -1, strName));
    for (const auto& pRecord : m_lstClients) {
        if (pRecord->m_strName != strName)
            pRecord->Socket()->SendSpan(span);
    }
}

void CServerSocket::KickClient(const QByteArray& strName)
{
    CClientRecord* pFound = FindByName(strName);
    if (!pFound)
        return;
    CClientSocket* pSocket = pFound->Socket();
    // Unlinked first, so the messages to the remaining users pass this connection by; the record
    // is held here because the report below still needs its address and name.
    std::unique_ptr<CClientRecord> pRecord = Unlink(pSocket);
    pSocket->SendData(ServerMessage(COM_CLOSED, -1, LoadWireString(IDS_CLOSED_BY_SERVER)));
    pSocket->Close();
    ShowPeerEvent(PeerEvent(SPeerEvent::EKind::Info, *pRecord), ServerName(), -1,
                  NameColon(pRecord->m_strName, IDS_CLOSED_BY_SERVER));
    pRecord.reset();
    RefreshUsers();
    SendUserLeft(strName);
    // The chat line waits for the pause callback and has no origin, so nobody is left out and no
    // history receives it.
    m_turns.Pause([this, strName] {
        Broadcast(Now(), ServerMessage(COM_CHAT, -1, Formatted(IDS_KICKED, strName)), nullptr);
    });
}

void CServerSocket::SendPrivate(const QByteArray& strName, const QByteArray& strText)
{
    if (CClientRecord* pRecord = FindByName(strName))
        pRecord->Socket()->SendData(ServerMessage(COM_PRIVATE, -1, strText));
}

// The origin's output queue marks the connection that is not to get the line; null leaves nobody
// out. RemoveClient passes a connection that is already closed, so a departure goes into no
// history, whereas the notice of a join goes into the newcomer's.
void CServerSocket::Broadcast(std::time_t tTime, const CComData& msg, CClientSocket* pOrigin)
{
    // Listed once in the arena; every connection takes the turn's lines in one pass when it is
    // flushed, so only the turn's first line has to list them all for the flush.
    if (m_turns.Arena()->AddBroadcast(Encode(msg), pOrigin ? &pOrigin->Output() : nullptr)) {
        for (const auto& pRecord : m_lstClients)
            pRecord->Socket()->ExpectBroadcasts();
    }
    // The sender's own line goes into its history instead (an entry still registered).
    if (pOrigin && pOrigin->IsOpen() && pOrigin->Record())
        AddHistory(*pOrigin->Record(), tTime, msg.m_strText);
}

void CServerSocket::RemoveClient(CClientSocket* pSocket)
{
    // Taking the entry out first also makes a second call for the same connection harmless: it
    // finds nothing and returns. The record lives until the end of this method because its name is
    // needed for the announcement.
    std::unique_ptr<CClientRecord> pRecord = Unlink(pSocket);
    if (!pRecord)
        return;
    pSocket->Close();
    // A connection that never signed in leaves without a chat line.
    if (!pRecord->m_strName.isEmpty()) {
        Broadcast(Now(), ServerMessage(COM_CHAT, -1, Formatted(IDS_LEFT, pRecord->m_strName)),
                  pSocket);
    }
}

void CServerSocket::CloseAll()
{
    const CTurnArena::SSpan span =
        Encode(ServerMessage(COM_CLOSED, -1, LoadWireString(IDS_CLOSED_BY_SERVER)));
    CClientList lstClients;
    // The registry is emptied before the first connection closes, so code called back meanwhile
    // finds no half-closed list. The index holds plain pointers to these records and has to be
    // cleared with it. Refreshing the users list is left to the caller.
    lstClients.swap(m_lstClients);
    m_hashByName.clear();
    m_nMessageCount = 0;
    for (auto& pRecord : lstClients) {
        pRecord->Socket()->SendSpan(span);
        pRecord->Socket()->Close();
        ShowPeerEvent(PeerEvent(SPeerEvent::EKind::Info, *pRecord), ServerName(), -1,
                      NameColon(pRecord->m_strName, IDS_CLOSED_BY_SERVER));
        pRecord.reset();
    }
}

void CServerSocket::OnInput(CClientSocket& socket)
{
    HandleRead(&socket);
}

void CServerSocket::OnPeerClosed(CClientSocket& socket)
{
    CClientSocket* pSocket = &socket;
    // The input buffer decides the reason: leftover bytes count as a message cut short, an empty
    // buffer as an ordinary close.
    DropClient(pSocket, pSocket->IsBufferEmpty() ? EDrop::PeerClosed : EDrop::Truncated);
}

void CServerSocket::DropClient(CClientSocket* pSocket, EDrop eReason)
{
    // Connections refused at the limit or already unlinked have no entry, so there is nothing to
    // report or announce.
    if (!pSocket->Record()) {
        pSocket->Close();
        return;
    }
    // The name, icon and peer are taken now because RemoveClient destroys the record, and the
    // messages after it still need them.
    const QByteArray strName = pSocket->Record()->m_strName;
    const int nIcon = pSocket->Record()->m_nIcon;
    SPeerEvent peer = PeerEvent(SPeerEvent::EKind::Dropped, *pSocket->Record());
    const auto showDrop = [&](const QByteArray& strText) {
        ShowPeerEvent(peer, ServerName(), -1, strText);
    };
    switch (eReason) {
    case EDrop::Violation:
        showDrop(NameColon(strName, IDS_INVALID_MESSAGE));
        break;
    case EDrop::Truncated:
        showDrop(strName + ": " + kEndOfFileText);
        break;
    case EDrop::SlowReader:
        // A closed connection is kept until its last bytes have left, which one that does not read
        // could put off for long; throwing the output away lets it go.
        pSocket->DiscardOutput();
        showDrop(NameColon(strName, IDS_CLOSED_BY_SERVER));
        break;
    case EDrop::SignInTimeout:
        showDrop(NameColon(strName, IDS_SIGNIN_TIMEOUT));
        break;
    case EDrop::IncompleteTimeout:
        showDrop(NameColon(strName, IDS_INCOMPLETE_TIMEOUT));
        break;
    case EDrop::PeerClosed:
        break;
    }
    RemoveClient(pSocket);
    if (!strName.isEmpty())
        SendUserLeft(strName);
    RefreshUsers();
    // The client ended these itself. A named user gets a line under its own name and icon, an
    // unnamed one that closed in order gets an event without text, and an unnamed one cut off
    // inside a message already had its line above.
    if (eReason == EDrop::PeerClosed || eReason == EDrop::Truncated) {
        if (!strName.isEmpty()) {
            ShowPeerEvent(peer, strName, nIcon, LoadWireString(IDS_CLOSED_BY_CLIENT));
        } else if (eReason == EDrop::PeerClosed) {
            peer.m_eKind = SPeerEvent::EKind::Ended;
            ShowPeerEvent(peer, ServerName(), -1, {});
        }
    }
}

void CServerSocket::OnDrop(CClientSocket& socket, EDrop eReason)
{
    // OnPeerClosed drops at once; here the scheduler takes the request and carries it out through
    // the drop callback given in the constructor.
    m_turns.ScheduleDrop(&socket, eReason);
}

void CServerSocket::OnOutputQueued(CClientSocket& socket)
{
    m_turns.MarkDirty(&socket);
}

CTurnArena::SSpan CServerSocket::Encode(const CComData& msg)
{
    return m_turns.Encode(msg);
}

SocketPollerPtr CServerSocket::Poller()
{
    // Ownership is shared, so whoever still holds the pointer keeps the poller alive after this
    // object has gone.
    if (!m_pPoller)
        m_pPoller = std::make_shared<CSocketPoller>();
    return m_pPoller;
}

void CServerSocket::OnClosing(CClientSocket& socket)
{
    // The scheduler is given plain pointers to connections, so a closing one has to be withdrawn
    // from it.
    m_turns.Forget(&socket);
}

void CServerSocket::DeferRead(CClientSocket& socket)
{
    m_turns.DeferRead(&socket);
}

// Counts the registered connections; one that was unlinked and is still sending its last bytes is
// not included. The sum is formed anew for each question, at the cost of a pass over the registry.
qsizetype CServerSocket::TotalPending() const
{
    qsizetype nTotal = 0;
    for (const auto& pRecord : m_lstClients)
        nTotal += pRecord->Socket()->PendingOutput();
    return nTotal;
}

// Takes the entry out of the list, the index and the total without closing its connection. The
// caller receives ownership, and letting go of the result destroys the record; null means the
// connection had no entry.
std::unique_ptr<CClientRecord> CServerSocket::Unlink(const CClientSocket* pSocket)
{
    const auto it = std::find_if(m_lstClients.begin(), m_lstClients.end(),
                                 [&](const auto& pRecord) { return pRecord->Socket() == pSocket; });
    if (it == m_lstClients.end())
        return nullptr;
    std::unique_ptr<CClientRecord> pRecord = std::move(*it);
    m_lstClients.erase(it);
    // The index is touched only if it points to this very record, so another entry's place under
    // the same name would survive.
    if (const auto itName = m_hashByName.constFind(pRecord->m_strName);
        itName != m_hashByName.cend() && itName.value() == pRecord.get())
        m_hashByName.erase(itName);
    // The total covers the entries present: when a user with 5 messages leaves, it falls by 5.
    m_nMessageCount -= pRecord->m_nMessageCount;
    return pRecord;
}

CClientRecord* CServerSocket::FindByName(const QByteArray& strName) const
{
    if (!strName.isEmpty())
        return m_hashByName.value(strName, nullptr);
    // The empty name is not indexed: it is the name of every entry not signed in yet.
    for (const auto& pRecord : m_lstClients) {
        if (pRecord->m_strName.isEmpty())
            return pRecord.get();
    }
    return nullptr;
}

// The old index entry is removed while the record still has the old name, since that name is the
// key. Inserting would replace another holder, so the caller checks IsNameTaken first. The stored
// pointers stay valid when the list grows, because it moves the owning pointers and not the
// records.
void CServerSocket::SetName(CClientRecord& record, const QByteArray& strName)
{
    if (const auto it = m_hashByName.constFind(record.m_strName);
        it != m_hashByName.cend() && it.value() == &record)
        m_hashByName.erase(it);
    record.m_strName = strName;
    if (!strName.isEmpty())
        m_hashByName.insert(strName, &record);
}

// The result refers into the record and is valid no longer than the entry; a connection without
// one gets a shared empty name.
const QByteArray& CServerSocket::RegisteredName(const CClientSocket* pSocket) const
{
    static const QByteArray empty;
    return pSocket->Record() ? pSocket->Record()->m_strName : empty;
}

void CServerSocket::AddHistory(CClientRecord& record, std::time_t tTime, const QByteArray& strText)
{
    // Built to its exact size: a history line costs what it holds.
    const QByteArray strTime = TimeFormat::LogTime(tTime);
    QByteArray strLine;
    // The extra byte is for the semicolon between time and text.
    strLine.reserve(strTime.size() + 1 + strText.size());
    strLine.append(strTime).append(';').append(strText);
    record.m_nHistoryBytes += strLine.size();
    record.m_lstMessages.append(std::move(strLine));
    // The counters record lines added, so they do not fall when old lines are trimmed below.
    ++record.m_nMessageCount;
    ++m_nMessageCount;
    // The oldest lines go first until the rest fits: with a limit of 100, lines of 60, 30 and 40
    // bytes make 130, and dropping the first leaves 70. The newest line stays even if it exceeds
    // the limit alone.
    while (record.m_nHistoryBytes > m_limits.m_nMaxHistoryBytes &&
           record.m_lstMessages.size() > 1) {
        record.m_nHistoryBytes -= record.m_lstMessages.front().size();
        record.m_lstMessages.removeFirst();
    }
}

void CServerSocket::ShowServerEvent(const QByteArray& strName, int nIcon, const QByteArray& strText)
{
    // The routes are optional; without them the report is skipped and the protocol runs on.
    if (m_pRoutes)
        m_pRoutes->ShowServerEvent(Now(), strName, nIcon, strText);
}

void CServerSocket::ShowPeerEvent(const SPeerEvent& peer, const QByteArray& strName, int nIcon,
                                  const QByteArray& strText)
{
    if (m_pRoutes)
        m_pRoutes->ShowPeerEvent(Now(), peer, strName, nIcon, strText);
}

UserSnapshots CServerSocket::Users() const
{
    UserSnapshots vecUsers;
    vecUsers.reserve(m_lstClients.size());
    for (const auto& pRecord : m_lstClients) {
        // The values are matched by position, so their order has to follow the snapshot's fields.
        vecUsers.push_back({pRecord->m_strName, pRecord->m_nIcon, pRecord->m_strAddress,
                            pRecord->m_nPort, pRecord->m_tConnect, pRecord->m_lstMessages,
                            pRecord->m_nMessageCount});
    }
    return vecUsers;
}

QObject* CServerSocket::ClosingParent() const
{
    if (m_pClosing)
        return m_pClosing;
    QCoreApplication* pApp = QCoreApplication::instance();
    // A QObject and its parent must live in the same thread, so the application object is offered
    // only to a listener in its thread; otherwise there is no parent.
    return pApp && pApp->thread() == thread() ? pApp : nullptr;
}

void CServerSocket::RefreshUsers()
{
    // The whole registry is copied for each refresh, histories included, so the receiver needs no
    // access to the live entries.
    if (m_pRoutes)
        m_pRoutes->RefreshUsers(Users());
}
