/*
 * Runs the chat service without a window and turns its events into log lines. Each event handler
 * passes through WriteLine, which formats into m_bufOut and queues a single FlushOutput for the
 * current event-loop turn. Start and Stop flush directly, because the loop may not be running yet
 * or may be about to end. A stop signal leads through OnSignal to Stop and then out of the event
 * loop.
 */
#include "headless/CConsoleRunner.h"

#include "headless/CStopSignals.h"
#include "platform/CResourceModule.h"
#include "platform/CodePage.h"
#include "platform/ResourceIds.h"

#include <QCoreApplication>

#include <systemd/sd-daemon.h>

// Whether lines get the journal's form is decided once, from pOut; PrintError tests its own stream
// separately.
CConsoleRunner::CConsoleRunner(FILE* pOut, FILE* pErr)
    : m_pOut(pOut), m_pErr(pErr), m_format(CLogFormat::IsJournalStream(pOut)), m_service(this)
{
}

CConsoleRunner::~CConsoleRunner()
{
    // Has to happen here rather than in m_service's destructor: the output buffer and the flags
    // are declared after m_service and so are destroyed before it.
    Stop();
}

bool CConsoleRunner::Start(const SStart& start, int& nExit)
{
    switch (
        m_service.Start(start.m_nPort, start.m_nMaxClients, start.m_limits, start.m_lstListen)) {
    case CChatService::EStart::InvalidPort:
        // The text may hold line breaks, but an error is printed as one line.
        PrintError(CChatService::InvalidPortText().replace(u'\n', u' '));
        nExit = ExitBadArguments;
        return false;
    case CChatService::EStart::ListenFailed:
        // Lines logged during the attempt go out before the error. After a failed start the caller
        // does not enter the event loop, so a queued flush would not run.
        FlushOutput();
        PrintError(QStringLiteral("cannot listen on ") + m_service.ErrorString());
        nExit = ExitListenFailed;
        return false;
    case CChatService::EStart::Started:
        break;
    }
    const QStringList lstEndpoints = m_service.Endpoints();
    const QString strLimit =
        start.m_nMaxClients < 0 ? QStringLiteral("none") : QString::number(start.m_nMaxClients);
    // WriteLine expects names and texts in the Windows code page, so the Unicode text is converted
    // here and becomes UTF-8 again in CLogFormat.
    WriteLine(CLogFormat::EPriority::Info, "server", std::time(nullptr),
              LoadWireString(IDS_SERVER_NAME),
              CodePage::FromUnicode(QStringLiteral("Listening on %1; client limit %2; settings %3")
                                        .arg(lstEndpoints.join(QStringLiteral(", ")), strLimit,
                                             start.m_strSettingsFile)));
    FlushOutput();
    // Under systemd (Type=notify) the start succeeds only now, so a taken port fails it.
    sd_notifyf(0, "READY=1\nSTATUS=Listening on %s",
               qUtf8Printable(lstEndpoints.join(QStringLiteral(", "))));
    // Lets Stop announce STOPPING=1 only after a READY=1, and only once.
    m_bReady = true;
    nExit = ExitOk;
    return true;
}

void CConsoleRunner::PrintError(const QString& strText)
{
    // In the journal, with the error priority, so that `journalctl -p err` shows it.
    const char* pszPriority = CLogFormat::IsJournalStream(m_pErr) ? "<3>" : "";
    std::fprintf(m_pErr, "%svelinto-server: %s\n", pszPriority, qUtf8Printable(strText));
    std::fflush(m_pErr);
}

void CConsoleRunner::Stop()
{
    // A signal and the destructor can both lead here; a service that is not running needs nothing
    // more.
    if (!m_service.IsRunning())
        return;
    if (m_bReady) {
        sd_notify(0, "STOPPING=1");
        m_bReady = false;
    }
    m_service.Stop();
    // The lines about the stop are written before the wait for the peers begins.
    FlushOutput();
    // Give the closing messages a moment to reach their peers.
    m_service.StopAndDrain();
}

void CConsoleRunner::InstallSignalHandlers()
{
    if (m_pSignals)
        return;
    m_pSignals = new CStopSignals(this);
    connect(m_pSignals, &CStopSignals::raised, this, &CConsoleRunner::OnSignal);
}

void CConsoleRunner::OnSignal()
{
    // The service is stopped and drained first, since exit makes exec() return and the program
    // end.
    Stop();
    QCoreApplication::exit(ExitOk);
}

void CConsoleRunner::ShowServerEvent(std::time_t tTime, const QByteArray& strName, int,
                                     const QByteArray& strText)
{
    WriteLine(CLogFormat::EPriority::Info, "server", tTime, strName, strText);
}

void CConsoleRunner::ShowClientEvent(std::time_t tTime, const QByteArray& strName, int,
                                     const QByteArray& strText)
{
    WriteLine(CLogFormat::EPriority::Info, "clients", tTime, strName, strText);
}

// The log has no user list to redraw, but the interface demands the method.
void CConsoleRunner::RefreshUsers(const UserSnapshots&) {}

void CConsoleRunner::ShowPeerEvent(std::time_t tTime, const SPeerEvent& peer,
                                   const QByteArray& strName, int, const QByteArray& strText)
{
    using EKind = SPeerEvent::EKind;
    // Accepted and ended connections get a fixed text of their own, while the other kinds keep the
    // service's text. Refused and dropped peers are raised to warnings, and errors to the error
    // priority.
    CLogFormat::EPriority ePriority = CLogFormat::EPriority::Info;
    QByteArray strLine = strText;
    switch (peer.m_eKind) {
    case EKind::Accepted:
        strLine = "Connection accepted.";
        break;
    case EKind::Ended:
        strLine = "Connection closed before signing in.";
        break;
    case EKind::Refused:
    case EKind::Dropped:
        ePriority = CLogFormat::EPriority::Warning;
        break;
    case EKind::Error:
        ePriority = CLogFormat::EPriority::Error;
        break;
    case EKind::Info:
        break;
    }
    // Without an address the peer stays empty, and the line then has no peer field.
    const QString strPeer =
        peer.m_strAddress.isEmpty()
            ? QString()
            : CServerSocket::Endpoint(QString::fromLatin1(peer.m_strAddress), peer.m_nPort);
    WriteLine(ePriority, "server", tTime, strName, strLine, strPeer);
}

void CConsoleRunner::WriteLine(CLogFormat::EPriority ePriority, const char* pszLog,
                               std::time_t tTime, const QByteArray& strName,
                               const QByteArray& strText, const QString& strPeer)
{
    m_format.AppendLine(m_bufOut, tTime, ePriority, pszLog, strName, strText, strPeer);
    // Lines are written out together once per event-loop turn.
    if (!m_bFlushPosted) {
        // Fifty lines in one turn thus cause one queued call and one write.
        m_bFlushPosted = true;
        QMetaObject::invokeMethod(this, &CConsoleRunner::FlushOutput, Qt::QueuedConnection);
    }
}

void CConsoleRunner::FlushOutput()
{
    // Cleared before the empty check, so that the next line posts a flush again. A queued call
    // that comes after a direct one finds the buffer empty and does nothing.
    m_bFlushPosted = false;
    if (m_bufOut.isEmpty())
        return;
    std::fwrite(m_bufOut.constData(), 1, static_cast<size_t>(m_bufOut.size()), m_pOut);
    // Standard output to a pipe or file is block-buffered, so without this the lines would show up
    // late.
    std::fflush(m_pOut);
    // Keep the storage for the next turn's lines, unless a burst made it large.
    if (m_bufOut.capacity() > kKeepOutputBytes)
        m_bufOut = QByteArray();
    else
        m_bufOut.resize(0);
}
