/*
 * Catches five process signals and passes them on inside the event loop. The handler writes one
 * byte per signal into a non-blocking socket pair; a notifier on the other end runs OnReadable,
 * which folds the bytes of one read into at most one emission per kind, suspension first. The
 * descriptors are globals because a signal handler is given no object, so only one instance may be
 * installed at a time.
 */
#include "tools/velinto-chat/CSignalPipe.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP};

int g_fdWrite = -1;
int g_fdRead = -1;

void OnSignal(int nSignal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int nSaved = errno;
    const char ch = static_cast<char>(nSignal);
    [[maybe_unused]] const ssize_t n = ::write(g_fdWrite, &ch, 1);
    errno = nSaved;
}

bool Catch(int nSignal)
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(nSignal, &action, nullptr) == 0;
}

} // namespace

CSignalPipe::CSignalPipe(QObject* pParent) : QObject(pParent) {}

CSignalPipe::~CSignalPipe()
{
    if (g_fdRead < 0)
        return;
    for (const int nSignal : kSignals)
        std::signal(nSignal, SIG_DFL);
    // The notifier has to go before the descriptor it watches is closed.
    m_pNotifier.reset();
    ::close(g_fdRead);
    ::close(g_fdWrite);
    g_fdRead = g_fdWrite = -1;
}

bool CSignalPipe::Install()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    g_fdWrite = fds[0];
    g_fdRead = fds[1];
    m_pNotifier = std::make_unique<QSocketNotifier>(g_fdRead, QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CSignalPipe::OnReadable);
    for (const int nSignal : kSignals) {
        if (!Catch(nSignal))
            return false;
    }
    return true;
}

void CSignalPipe::OnReadable()
{
    char buffer[64];
    const ssize_t nRead = ::read(g_fdRead, buffer, sizeof buffer);
    bool bInterrupted = false;
    bool bResized = false;
    bool bSuspend = false;
    for (ssize_t i = 0; i < nRead; ++i) {
        if (buffer[i] == SIGWINCH)
            bResized = true;
        else if (buffer[i] == SIGTSTP)
            bSuspend = true;
        else
            bInterrupted = true;
    }
    if (bSuspend)
        Suspend();
    if (bResized)
        emit resized();
    if (bInterrupted)
        emit interrupted();
}

void CSignalPipe::Suspend()
{
    // The terminal is handed back as it was found, then the process stops as it would have
    // without a handler; it carries on here once continued.
    emit aboutToSuspend();
    // The default action must be back before raise(), or the handler would only queue another
    // byte. Catch then rearms the next Ctrl-Z.
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    Catch(SIGTSTP);
    emit resumed();
}
