#include "headless/CConsoleRunner.h"

#include "headless/CStopSignals.h"
#include "platform/CResourceModule.h"
#include "platform/CodePage.h"
#include "platform/StringIds.h"
#include "platform/TextFormat.h"
#include "service/CClientSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <systemd/sd-daemon.h>

CConsoleRunner::CConsoleRunner(FILE* pOut, FILE* pErr) : m_pOut(pOut), m_pErr(pErr) {}

CConsoleRunner::~CConsoleRunner()
{
    Stop();
}

bool CConsoleRunner::Start(quint16 nPort, int nMaxClients, SServiceLimits limits, int& nExit)
{
    if (nPort < kMinPort || nPort > kMaxPort) {
        const QString text = TextFormat::Fill(
            LoadString(IDS_INVALID_PORT), {QString::number(kMinPort), QString::number(kMaxPort)});
        std::fprintf(m_pErr, "%s\n", text.toLocal8Bit().constData());
        nExit = ExitBadArguments;
        return false;
    }
    m_pListener = std::make_unique<CServerSocket>(this, limits);
    if (!m_pListener->StartListening(nPort, nMaxClients)) {
        const QString strReason = m_pListener->errorString();
        Stop();
        std::fprintf(m_pErr, "%s\n", strReason.toLocal8Bit().constData());
        nExit = ExitListenFailed;
        return false;
    }
    const QByteArray text =
        TextFormat::Fill(LoadWireString(IDS_SERVER_STARTED), {QByteArray::number(nPort)});
    ShowServerEvent(std::time(nullptr), LoadWireString(IDS_SERVER_NAME), -1, text);
    FlushOutput();
    // Under systemd (Type=notify) the start succeeds only now, so a taken port fails it.
    sd_notifyf(0, "READY=1\nSTATUS=Listening on port %u", static_cast<unsigned>(nPort));
    m_bReady = true;
    nExit = ExitOk;
    return true;
}

void CConsoleRunner::Stop()
{
    if (!m_pListener)
        return;
    if (m_bReady) {
        sd_notify(0, "STOPPING=1");
        m_bReady = false;
    }
    ShowServerEvent(std::time(nullptr), LoadWireString(IDS_SERVER_NAME), -1,
                    LoadWireString(IDS_SERVER_STOPPED));
    m_pListener.reset();
    FlushOutput();
    // Give the closing messages a moment to reach their peers.
    QDeadlineTimer deadline(CClientSocket::kLingerMs + 500);
    while (CClientSocket::LingeringCount() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

quint16 CConsoleRunner::Port() const
{
    return m_pListener ? m_pListener->serverPort() : 0;
}

void CConsoleRunner::InstallSignalHandlers()
{
    if (m_pSignals)
        return;
    m_pSignals = new CStopSignals(this);
    connect(m_pSignals, &CStopSignals::Raised, this, &CConsoleRunner::OnSignal);
}

void CConsoleRunner::OnSignal()
{
    Stop();
    QCoreApplication::exit(ExitOk);
}

void CConsoleRunner::ShowServerEvent(std::time_t tTime, const QByteArray& strName, int,
                                     const QByteArray& strText)
{
    WriteLine("server", tTime, strName, strText);
}

void CConsoleRunner::ShowClientEvent(std::time_t tTime, const QByteArray& strName, int,
                                     const QByteArray& strText)
{
    WriteLine("clients", tTime, strName, strText);
}

void CConsoleRunner::RefreshUsers(const CClientList&) {}

void CConsoleRunner::WriteLine(const char* pszLog, std::time_t tTime, const QByteArray& strName,
                               const QByteArray& strText)
{
    const LogEntry entry = LogEntry::Make(tTime, strName, -1, strText);
    // One line per entry: line breaks inside a peer's text must not forge further lines.
    QString line = CodePage::ToUnicode(entry.m_strTime) + QLatin1String(" [") +
                   QLatin1String(pszLog) + QLatin1String("] ") +
                   CodePage::ToUnicode(entry.m_strName) + QLatin1String(": ") +
                   CodePage::ToUnicode(entry.m_strText);
    for (QChar& c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    m_bufOut += line.toUtf8();
    m_bufOut += '\n';
    // Lines are written out together once per event-loop turn.
    if (!m_bFlushPosted) {
        m_bFlushPosted = true;
        QMetaObject::invokeMethod(this, &CConsoleRunner::FlushOutput, Qt::QueuedConnection);
    }
}

void CConsoleRunner::FlushOutput()
{
    m_bFlushPosted = false;
    if (m_bufOut.isEmpty())
        return;
    std::fwrite(m_bufOut.constData(), 1, static_cast<size_t>(m_bufOut.size()), m_pOut);
    std::fflush(m_pOut);
    m_bufOut.clear();
}
