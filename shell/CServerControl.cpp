/*
 * Turns the window's commands into calls that run on the service thread and block until done,
 * which is why the lambdas may capture locals by reference. Commands that act on the service then
 * call DeliverReports, so the window has the resulting reports when the method returns. m_bRunning
 * is kept on the window's side, so IsRunning does not wait for the service.
 */
#include "shell/CServerControl.h"

#include "platform/CResourceModule.h"

CServerControl::CServerControl(IServiceRoutes* pWindowRoutes)
    : m_queue(pWindowRoutes), m_thread(&m_queue)
{
    m_thread.Start();
}

CServerControl::~CServerControl()
{
    Shutdown();
}

CChatService::EStart CServerControl::Start(int nPort, int nMaxClients, SServiceLimits limits,
                                           const QList<QHostAddress>& lstListen)
{
    // Stands as the answer if the call does not run, as when there is no service thread.
    CChatService::EStart eResult = CChatService::EStart::ListenFailed;
    m_thread.Call([&](CChatService& service) {
        eResult = service.Start(nPort, nMaxClients, limits, lstListen);
    });
    m_bRunning = eResult == CChatService::EStart::Started;
    DeliverReports();
    return eResult;
}

void CServerControl::SetModule(const CResourceModule* pModule)
{
    bool bDone = false;
    m_thread.Call([&](CChatService&) {
        CResourceModule::SetCurrent(pModule);
        bDone = true;
    });
    if (!bDone) // no service thread runs: nobody else reads the strings
        CResourceModule::SetCurrent(pModule);
}

void CServerControl::Stop()
{
    m_thread.Call([](CChatService& service) { service.Stop(); });
    m_bRunning = false;
    DeliverReports();
}

void CServerControl::KickClient(const QByteArray& strName)
{
    m_thread.Call([&](CChatService& service) { service.KickClient(strName); });
    DeliverReports();
}

void CServerControl::SendPrivate(const QByteArray& strName, const QByteArray& strText)
{
    m_thread.Call([&](CChatService& service) { service.SendPrivate(strName, strText); });
    DeliverReports();
}

quint16 CServerControl::Port() const
{
    // Remains 0 when the call does not run; the counts and the user list below likewise keep their
    // empty values.
    quint16 nPort = 0;
    m_thread.Call([&](CChatService& service) { nPort = service.Port(); });
    return nPort;
}

CServerControl::SCounts CServerControl::Counts() const
{
    SCounts counts;
    m_thread.Call([&](CChatService& service) {
        counts.m_nClients = service.ClientCount();
        counts.m_nMessages = service.MessageCount();
    });
    return counts;
}

UserSnapshots CServerControl::Users() const
{
    UserSnapshots vecUsers;
    m_thread.Call([&](CChatService& service) { vecUsers = service.Users(); });
    return vecUsers;
}

void CServerControl::Shutdown()
{
    // The thread ends first, so the delivery below also covers reports made while closing. The
    // window's routes must still exist then.
    m_thread.Finish();
    m_bRunning = false;
    DeliverReports();
}
