/*
 * Runs at most one listener at a time and prepares the values it starts with. Start checks the
 * port, ends the previous run and creates a listener; Stop destroys it. Whether that object exists
 * is the running state, which the queries and commands test before forwarding to it. Closing
 * connections are tracked in a separate member, whose drained signal is passed on and which
 * StopAndDrain waits for.
 */
#include "service/CChatService.h"

#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "platform/ResourceIds.h"
#include "platform/TextFormat.h"
#include "service/CClientSocket.h"
#include "service/IServiceRoutes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>

CChatService::CChatService(IServiceRoutes* pRoutes, QObject* pParent)
    : QObject(pParent), m_pRoutes(pRoutes)
{
    connect(&m_closing, &CClosingConnections::drained, this, &CChatService::drained);
}

CChatService::~CChatService()
{
    // Stopping here may log a line, so the routes object must still be alive when the service is
    // destroyed.
    Stop();
}

bool CChatService::IsValidPort(int nPort)
{
    return nPort >= kMinPort && nPort <= kMaxPort;
}

QString CChatService::InvalidPortText()
{
    return TextFormat::Fill(LoadString(IDS_INVALID_PORT),
                            {QString::number(kMinPort), QString::number(kMaxPort)});
}

SServiceLimits CChatService::ClampLimits(SServiceLimits limits)
{
    // Sizes are raised to a floor, so 0 becomes 1024 here. The timeouts may stay 0, which makes
    // CClientSocket start no timer.
    limits.m_nMaxMessage = std::max<qsizetype>(kMinMaxMessage, limits.m_nMaxMessage);
    limits.m_nMaxPending = std::max<qsizetype>(kMinMaxPending, limits.m_nMaxPending);
    limits.m_nMaxSignInsPerSecond = std::max(0, limits.m_nMaxSignInsPerSecond);
    limits.m_nMaxNameLength = std::max<qsizetype>(kMinMaxNameLength, limits.m_nMaxNameLength);
    limits.m_nSignInTimeoutMs = std::clamp(limits.m_nSignInTimeoutMs, 0, kMaxTimeoutMs);
    limits.m_nIncompleteTimeoutMs = std::clamp(limits.m_nIncompleteTimeoutMs, 0, kMaxTimeoutMs);
    limits.m_nMaxHistoryBytes = std::max<qsizetype>(0, limits.m_nMaxHistoryBytes);
    return limits;
}

SServiceLimits CChatService::MakeLimits(const CSettingsStore& settings)
{
    SServiceLimits limits;
    limits.m_nMaxMessage = settings.GetInt(Setting::MaxMessageSize);
    limits.m_nMaxPending = settings.GetInt(Setting::MaxPendingOutput);
    limits.m_nMaxSignInsPerSecond = settings.GetInt(Setting::MaxSignInsPerSecond);
    limits.m_nMaxNameLength = settings.GetInt(Setting::MaxNameLength);
    // The settings hold seconds.
    const auto milliseconds = [&](const SSettingInt& key) {
        // Clamped while still in seconds: 86400 * 1000 fits an int, but a setting of 3000000 would
        // overflow if multiplied first.
        return std::clamp(settings.GetInt(key), 0, kMaxTimeoutMs / 1000) * 1000;
    };
    limits.m_nSignInTimeoutMs = milliseconds(Setting::SignInTimeout);
    limits.m_nIncompleteTimeoutMs = milliseconds(Setting::IncompleteMessageTimeout);
    limits.m_nMaxHistoryBytes = settings.GetInt(Setting::MaxHistoryBytes);
    return ClampLimits(limits);
}

std::optional<QList<QHostAddress>> CChatService::ListenAddresses(const CSettingsStore& settings,
                                                                 QString& strBad)
{
    QList<QHostAddress> lstAddresses;
    // All or nothing: one bad item discards the good addresses too. An empty setting succeeds with
    // an empty list.
    if (!ParseAddresses(settings.GetList(Setting::ListenAddress), lstAddresses, strBad))
        return std::nullopt;
    return lstAddresses;
}

bool CChatService::ParseAddresses(const QStringList& lstItems, QList<QHostAddress>& lstAddresses,
                                  QString& strBad)
{
    // A bad item does not end the loop, so later good addresses are still added. "[::1]", "x",
    // "::1" yields one address, with "x" in strBad. An empty item is bad as well and leaves strBad
    // empty, so callers must go by the return value.
    bool bAllRead = true;
    for (QString strItem : lstItems) {
        strItem = strItem.trimmed();
        if (strItem.startsWith(u'[') && strItem.endsWith(u']'))
            strItem = strItem.mid(1, strItem.size() - 2);
        QHostAddress address;
        if (strItem.isEmpty() || !address.setAddress(strItem)) {
            if (bAllRead)
                strBad = strItem;
            bAllRead = false;
            continue;
        }
        if (!lstAddresses.contains(address))
            lstAddresses << address;
    }
    return bAllRead;
}

CChatService::EStart CChatService::Start(int nPort, int nMaxClients, SServiceLimits limits,
                                         const QList<QHostAddress>& lstListen)
{
    m_strError.clear();
    // Checked before Stop, so a bad port leaves a running service untouched.
    if (!IsValidPort(nPort))
        return EStart::InvalidPort;
    Stop();
    // The old listener is already gone, so the new one does not compete with it for the port. The
    // limits are passed on as given; clamping is left to MakeLimits or ClampLimits.
    m_pListener = std::make_unique<CServerSocket>(m_pRoutes, limits, &m_closing);
    if (!m_pListener->StartListening(static_cast<quint16>(nPort), nMaxClients, lstListen)) {
        // Copied before Stop, which destroys the listener that holds the text.
        m_strError = m_pListener->ListenError();
        Stop();
        return EStart::ListenFailed;
    }
    LogServerLine(
        TextFormat::Fill(LoadWireString(IDS_SERVER_STARTED), {QByteArray::number(nPort)}));
    return EStart::Started;
}

bool CChatService::Stop()
{
    if (!m_pListener)
        return false;
    // Logged while the listener still exists, so the line precedes anything its destruction
    // reports.
    LogServerLine(LoadWireString(IDS_SERVER_STOPPED));
    m_pListener.reset();
    return true;
}

void CChatService::StopAndDrain()
{
    Stop();
    // The connections finish through this thread's events, so these are run here, and other
    // handlers may run meanwhile. The extra 500 ms lets linger timers started by the stop fire
    // before the wait gives up.
    QDeadlineTimer deadline(CClientSocket::kLingerMs + 500);
    while (!IsDrained() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

quint16 CChatService::Port() const
{
    // 0 can only mean stopped, since Start accepts no port below 1500.
    return m_pListener ? m_pListener->serverPort() : 0;
}

QStringList CChatService::Endpoints() const
{
    return m_pListener ? m_pListener->Endpoints() : QStringList();
}

int CChatService::ClientCount() const
{
    return m_pListener ? m_pListener->GetClientCount() : 0;
}

int CChatService::MessageCount() const
{
    return m_pListener ? m_pListener->GetMessageCount() : 0;
}

UserSnapshots CChatService::Users() const
{
    return m_pListener ? m_pListener->Users() : UserSnapshots();
}

void CChatService::KickClient(const QByteArray& strName)
{
    if (m_pListener)
        m_pListener->KickClient(strName);
}

void CChatService::SendPrivate(const QByteArray& strName, const QByteArray& strText)
{
    LogServerLine(strName + ": " + strText);
    if (m_pListener)
        m_pListener->SendPrivate(strName, strText);
}

void CChatService::LogServerLine(const QByteArray& strText)
{
    // Without routes the line is dropped, not kept for later.
    if (m_pRoutes)
        m_pRoutes->ShowServerEvent(std::time(nullptr), LoadWireString(IDS_SERVER_NAME), -1,
                                   strText);
}
