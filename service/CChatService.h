#pragma once

#include "service/CClosingConnections.h"
#include "service/CServerSocket.h"
#include "service/SUserSnapshot.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CSettingsStore;
class IServiceRoutes;

// The chat service as both front ends drive it: the port check, the limits from the settings,
// start and stop with their log lines, the operator's commands, and the closing connections
// that a stop waits for. Lives on one thread; every call comes from that thread.
class CChatService : public QObject
{
    Q_OBJECT
public:
    enum class EStart
    {
        Started,
        InvalidPort,
        ListenFailed
    };

    static constexpr int kMinPort = 1500;
    static constexpr int kMaxPort = 65000;
    // The smallest limits the settings may set: below them no ordinary message would pass.
    static constexpr int kMinMaxMessage = 1024;
    static constexpr int kMinMaxPending = 64 * 1024;
    static constexpr int kMinMaxNameLength = 1;
    // The longest time limit: a day.
    static constexpr int kMaxTimeoutMs = 24 * 3600 * 1000;

    explicit CChatService(IServiceRoutes* pRoutes, QObject* pParent = nullptr);
    ~CChatService() override;

    static bool IsValidPort(int nPort);
    // The message for a port outside the range, in the current language.
    static QString InvalidPortText();
    // Limits as the settings give them, each raised to its floor (0 sign-ins a second is no
    // bound).
    static SServiceLimits ClampLimits(SServiceLimits limits);
    // The limits from the settings, clamped.
    static SServiceLimits MakeLimits(const CSettingsStore& settings);
    // The addresses of the settings to listen on, those that read as addresses.
    // Nothing when an item is not an address (strBad names it).
    static std::optional<QList<QHostAddress>> ListenAddresses(const CSettingsStore& settings,
                                                              QString& strBad);
    // Reads IPv4 and IPv6 addresses ("::1" or "[::1]"), without repeats; false with the first
    // item that is not one in strBad.
    static bool ParseAddresses(const QStringList& lstItems, QList<QHostAddress>& lstAddresses,
                               QString& strBad);

    // Listens on the addresses (every IPv4 interface when none); nMaxClients -1 is no limit. Logs
    // the started line, or on a listen failure the stopped line (ErrorString names the address and
    // port and says why). A port outside the range logs nothing.
    EStart Start(int nPort, int nMaxClients, SServiceLimits limits,
                 const QList<QHostAddress>& lstListen = {});
    QString ErrorString() const { return m_strError; }
    // Logs the stopped line and closes every connection with its closing message; false when
    // nothing was running.
    bool Stop();
    // Stops, then runs this thread's events until the closing messages have left (at most a
    // little longer than a connection lingers).
    void StopAndDrain();

    bool IsRunning() const { return m_pListener != nullptr; }
    quint16 Port() const;
    // Where it listens, "ADDR:PORT" each ("[ADDR]:PORT" for IPv6); empty while stopped.
    QStringList Endpoints() const;
    int ClientCount() const;
    int MessageCount() const;
    UserSnapshots Users() const;

    // Operator's commands; nothing happens while stopped, except that the private message is
    // logged ("name: text") either way.
    void KickClient(const QByteArray& strName);
    void SendPrivate(const QByteArray& strName, const QByteArray& strText);

    // No closed connection is still handing bytes to its peer.
    bool IsDrained() const { return m_closing.IsEmpty(); }

signals:
    void drained();

private:
    void LogServerLine(const QByteArray& strText);

    IServiceRoutes* m_pRoutes;
    CClosingConnections m_closing; // outlives the listener
    std::unique_ptr<CServerSocket> m_pListener;
    QString m_strError;
};
