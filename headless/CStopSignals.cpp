/*
 * Carries stop signals from the signal handler into the Qt event loop through a socket pair. The
 * handler writes the signal number, and the notifier wakes OnReadable, which emits it.
 */
#include "headless/CStopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Global because a signal handler gets no object; the pair stays open for a later instance.
int g_signalPipe[2] = {-1, -1};
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignalRaised(int nSignal)
{
    const auto byte = static_cast<unsigned char>(nSignal);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

CStopSignals::CStopSignals(QObject* pParent) : QObject(pParent)
{
    ::signal(SIGPIPE, SIG_IGN);
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    m_pNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CStopSignals::OnReadable);
    struct sigaction action
    {
    };
    action.sa_handler = OnSignalRaised;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int nSignal : kStopSignals)
        ::sigaction(nSignal, &action, nullptr);
}

CStopSignals::~CStopSignals()
{
    // Later signals end the process again.
    for (const int nSignal : kStopSignals)
        ::signal(nSignal, SIG_DFL);
}

void CStopSignals::SetEnabled(bool bEnabled)
{
    if (m_pNotifier)
        m_pNotifier->setEnabled(bEnabled);
}

void CStopSignals::OnReadable()
{
    // One byte per call; if more are waiting, the notifier fires again.
    unsigned char byte = 0;
    if (::read(g_signalPipe[0], &byte, 1) == 1)
        emit raised(byte);
}
