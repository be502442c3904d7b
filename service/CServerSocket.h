#pragma once

#include "service/CClientRecord.h"
#include "service/CComData.h"
#include "service/COutputQueue.h"
#include "service/CSocketPoller.h"
#include "service/CTurnScheduler.h"
#include "service/IConnectionOwner.h"
#include "service/IServiceRoutes.h"
#include "service/SServiceLimits.h"
#include "service/SUserSnapshot.h"

#include <QHash>
#include <QTcpServer>
#include <QTimer>

class CClientSocket;
class CClosingConnections;
class QSocketNotifier;
class IServiceRoutes;

// The listening socket of the running server and the registry of its connections, oldest
// first. Implements the session protocol and reports through the routes interface only. The
// registry owns its entries and each entry its connection; connections reach the listener only
// through their narrow owner interface.
class CServerSocket : public QTcpServer, private IConnectionOwner
{
    Q_OBJECT
public:
    // Closed connections are kept by pClosing until their last bytes have left; without one
    // the application object keeps them.
    explicit CServerSocket(IServiceRoutes* pRoutes, SServiceLimits limits = {},
                           CClosingConnections* pClosing = nullptr);
    ~CServerSocket() override;

    // Listens on the addresses, or every IPv4 interface when none are given; false when any of
    // them fails (ListenError names it).
    bool StartListening(quint16 nPort, int nMaxClients, const QList<QHostAddress>& lstListen = {});
    QString ListenError() const { return m_strListenError; }
    // Where it listens, as "ADDR:PORT" ("[ADDR]:PORT" for IPv6).
    QStringList Endpoints() const;
    static QString Endpoint(const QString& strAddress, int nPort);
    int GetClientCount() const { return static_cast<int>(m_lstClients.size()); }
    int GetMessageCount() const { return m_nMessageCount; }
    // The registry, or null when it is empty.
    const CClientList* GetClients() const { return m_lstClients.empty() ? nullptr : &m_lstClients; }
    // Copies of the registry's entries, in registry order.
    UserSnapshots Users() const;
    // Message handling is paused (the waits of the session protocol).
    bool IsPaused() const override { return m_turns.IsPaused(); }

    // Operator's commands.
    void KickClient(const QByteArray& strName);
    void SendPrivate(const QByteArray& strName, const QByteArray& strText);
    void CloseAll();

    static constexpr qint64 kSignInWindowMs = 1000;
    // How long accepting rests after it failed.
    static constexpr int kAcceptRetryMs = 250;
    static constexpr int kAcceptBatch = 64;

private:
    // What the connections may ask (IConnectionOwner).
    void OnInput(CClientSocket& socket) override;
    void OnPeerClosed(CClientSocket& socket) override;
    void OnOutputQueued(CClientSocket& socket) override;
    void OnDrop(CClientSocket& socket, EDrop eReason) override;
    void OnClosing(CClientSocket& socket) override;
    void DeferRead(CClientSocket& socket) override;
    // Readiness of every connection of this listener, made in its thread at the first accept.
    SocketPollerPtr Poller() override;
    // Where a connection goes when it closes.
    QObject* ClosingParent() const override;

    // Registry operations of the protocol.
    void Broadcast(std::time_t tTime, const CComData& msg, CClientSocket* pOrigin);
    void RemoveClient(CClientSocket* pSocket);
    void HandleRead(CClientSocket* pSocket);

    void AcceptClient(qintptr nDescriptor);
    // Accepts what is waiting; when that fails for lack of descriptors, rests a moment.
    void OnAcceptReady(int fd);
    void Dispatch(CClientSocket* pSocket, const CComData& msg);
    bool IsNameTaken(const CComData& msg, const CClientSocket* pSocket) const;
    // Records a sign-in of the entry; false when it passes the entry's rate bound.
    bool AllowSignIn(CClientRecord& record);
    void SignIn(const CComData& msg, CClientSocket* pSocket);
    // Answers a sign-in with the name-taken reply and removes the connection.
    void RefuseSignIn(CClientSocket* pSocket);
    void SignOut(const CComData& msg, CClientSocket* pSocket);
    void Chat(const CComData& msg, CClientSocket* pSocket);
    void Private(const CComData& msg, CClientSocket* pSocket);
    void SendUserLists();
    void SendUserLeft(const QByteArray& strName);
    void ForwardPrivate(const CComData& msg);
    void DropClient(CClientSocket* pSocket, EDrop eReason);
    // Encodes a message once into the turn's arena, for any number of connections.
    CTurnArena::SSpan Encode(const CComData& msg);

    std::unique_ptr<CClientRecord> Unlink(const CClientSocket* pSocket);
    // Output queued for all connections, not yet taken by the kernel.
    qsizetype TotalPending() const;
    // The entry signed in under the name: an index lookup, not a scan of the registry.
    CClientRecord* FindByName(const QByteArray& strName) const;
    // Gives the entry its screen name and keeps the index by name in step.
    void SetName(CClientRecord& record, const QByteArray& strName);
    const QByteArray& RegisteredName(const CClientSocket* pSocket) const;
    void AddHistory(CClientRecord& record, std::time_t tTime, const QByteArray& strText);
    void ShowServerEvent(const QByteArray& strName, int nIcon, const QByteArray& strText);
    // A server-log line about one connection, with the peer's address and port.
    void ShowPeerEvent(const SPeerEvent& peer, const QByteArray& strName, int nIcon,
                       const QByteArray& strText);
    void RefreshUsers();

    IServiceRoutes* m_pRoutes;
    // Listeners for the second and further addresses; this object listens on the first.
    std::vector<std::unique_ptr<QTcpServer>> m_vecExtraListeners;
    QString m_strListenError;
    SServiceLimits m_limits;
    CClosingConnections* m_pClosing;
    int m_nMaxClients = -1;
    // Declared before the registry: the entries' connections use it until they close.
    CTurnScheduler m_turns;
    CClientList m_lstClients;
    QHash<QByteArray, CClientRecord*> m_hashByName; // signed-in entries by screen name
    int m_nMessageCount = 0;

    SocketPollerPtr m_pPoller;

    std::vector<QSocketNotifier*> m_vecAcceptNotifiers; // one per listening socket
    QTimer m_timerAcceptRetry;
    bool m_bAcceptFailed = false; // logged once until an accept succeeds again
};
