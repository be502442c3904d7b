#pragma once

#include "service/CChatService.h"
#include "service/CRouteQueue.h"
#include "service/CServiceThread.h"

#include <QByteArray>

class CResourceModule;
class IServiceRoutes;

// The window's side of the chat service: the service runs on a thread of its own, its reports
// reach the window's routes as queued values on the window's thread, and the operator's
// commands go to it as calls on its thread. A command waits for the service (never the other
// way round) and hands the reports it caused to the window before it returns.
class CServerControl
{
public:
    struct SCounts
    {
        int m_nClients = 0;
        int m_nMessages = 0;
    };

    // pWindowRoutes receives every report on the calling (window) thread; it must outlive
    // this object.
    explicit CServerControl(IServiceRoutes* pWindowRoutes);
    ~CServerControl();

    CChatService::EStart Start(int nPort, int nMaxClients, SServiceLimits limits,
                               const QList<QHostAddress>& lstListen = {});
    // Stops the server; every connection gets its closing message.
    void Stop();
    bool IsRunning() const { return m_bRunning; }

    void KickClient(const QByteArray& strName);
    void SendPrivate(const QByteArray& strName, const QByteArray& strText);

    // Read from the service at the moment of the call.
    quint16 Port() const;
    // Both counts from one call, so a status refresh waits for the service only once.
    SCounts Counts() const;
    UserSnapshots Users() const;

    // Makes pModule the current resource module between two of the service's turns, so the
    // service never reads strings from a module that is being changed or released.
    void SetModule(const CResourceModule* pModule);

    // Hands the reports that have arrived to the window now instead of on the next turn.
    void DeliverReports() { m_queue.Deliver(); }
    // Ends the service: stops it, lets the closing messages leave, ends its thread.
    void Shutdown();
    const CServiceThread& Thread() const { return m_thread; }

private:
    CRouteQueue m_queue; // outlives the thread that reports into it
    CServiceThread m_thread;
    bool m_bRunning = false;
};
