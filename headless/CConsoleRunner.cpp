#include "headless/CConsoleRunner.h"

#include "headless/CStopSignals.h"
#include "platform/CodePage.h"
#include "platform/TimeFormat.h"

#include <QCoreApplication>

#include <systemd/sd-daemon.h>

CConsoleRunner::CConsoleRunner(FILE* pOut, FILE* pErr)
    : m_pOut(pOut), m_pErr(pErr), m_service(this)
{
}

CConsoleRunner::~CConsoleRunner()
{
    Stop();
}

bool CConsoleRunner::Start(quint16 nPort, int nMaxClients, SServiceLimits limits, int& nExit)
{
    switch (m_service.Start(nPort, nMaxClients, limits)) {
    case CChatService::EStart::InvalidPort:
        std::fprintf(m_pErr, "%s\n", CChatService::InvalidPortText().toLocal8Bit().constData());
        nExit = ExitBadArguments;
        return false;
    case CChatService::EStart::ListenFailed:
        FlushOutput();
        std::fprintf(m_pErr, "%s\n", m_service.ErrorString().toLocal8Bit().constData());
        nExit = ExitListenFailed;
        return false;
    case CChatService::EStart::Started:
        break;
    }
    FlushOutput();
    // Under systemd (Type=notify) the start succeeds only now, so a taken port fails it.
    sd_notifyf(0, "READY=1\nSTATUS=Listening on port %u", static_cast<unsigned>(nPort));
    m_bReady = true;
    nExit = ExitOk;
    return true;
}

void CConsoleRunner::Stop()
{
    if (!m_service.IsRunning())
        return;
    if (m_bReady) {
        sd_notify(0, "STOPPING=1");
        m_bReady = false;
    }
    m_service.Stop();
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

void CConsoleRunner::RefreshUsers(const UserSnapshots&) {}

void CConsoleRunner::WriteLine(const char* pszLog, std::time_t tTime, const QByteArray& strName,
                               const QByteArray& strText)
{
    // One line per entry: line breaks inside a peer's text must not forge further lines.
    QString line = CodePage::ToUnicode(TimeFormat::LogTime(tTime)) + QLatin1String(" [") +
                   QLatin1String(pszLog) + QLatin1String("] ") + CodePage::ToUnicode(strName) +
                   QLatin1String(": ") + CodePage::ToUnicode(strText);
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
