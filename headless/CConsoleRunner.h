#pragma once

#include "headless/CCommandLine.h"
#include "headless/CLogFormat.h"
#include "service/CChatService.h"
#include "service/IServiceRoutes.h"

#include <QByteArray>
#include <QObject>

class CStopSignals;

// The chat service without a window: log lines go to standard output, SIGINT, SIGTERM and
// SIGHUP stop the server as the Stop Server command does.
class CConsoleRunner : public QObject, public IServiceRoutes
{
    Q_OBJECT
public:
    enum EExit
    {
        ExitOk = CCommandLine::ExitOk,
        ExitListenFailed = CCommandLine::ExitListenFailed,
        ExitBadArguments = CCommandLine::ExitBadArguments
    };

    // What the server starts with.
    struct SStart
    {
        int m_nPort = 0;
        int m_nMaxClients = -1; // -1: no limit
        SServiceLimits m_limits;
        QList<QHostAddress> m_lstListen; // empty: every IPv4 interface
        QString m_strSettingsFile;       // named in the start line
    };

    CConsoleRunner(FILE* pOut = stdout, FILE* pErr = stderr);
    ~CConsoleRunner() override;

    // Starts listening and logs where; returns false (with the exit code in `nExit`) when it
    // cannot, the reason on standard error.
    bool Start(const SStart& start, int& nExit);
    // Stops the server (every connection gets its closing message) and lets the last bytes
    // leave before returning.
    void Stop();
    // Makes SIGINT, SIGTERM and SIGHUP call Stop and quit the event loop with exit code 0.
    void InstallSignalHandlers();

    quint16 Port() const { return m_service.Port(); }

    void ShowServerEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                         const QByteArray& strText) override;
    void ShowClientEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                         const QByteArray& strText) override;
    void RefreshUsers(const UserSnapshots& vecUsers) override;
    void ShowPeerEvent(std::time_t tTime, const SPeerEvent& peer, const QByteArray& strName,
                       int nIcon, const QByteArray& strText) override;

private:
    void WriteLine(CLogFormat::EPriority ePriority, const char* pszLog, std::time_t tTime,
                   const QByteArray& strName, const QByteArray& strText,
                   const QString& strPeer = {});
    // A start error on standard error, one line: "velinto-server: <text>".
    void PrintError(const QString& strText);
    void FlushOutput();
    void OnSignal();

    FILE* m_pOut;
    FILE* m_pErr;
    CLogFormat m_format;
    CChatService m_service;
    QByteArray m_bufOut;
    static constexpr qsizetype kKeepOutputBytes = 256 * 1024;
    bool m_bFlushPosted = false;
    bool m_bReady = false; // READY=1 went to systemd
    CStopSignals* m_pSignals = nullptr;
};
