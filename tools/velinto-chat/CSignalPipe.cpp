#include "tools/velinto-chat/CSignalPipe.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP, SIGWINCH};

int g_fdWrite = -1;
int g_fdRead = -1;

void OnSignal(int nSignal)
{
    const int nSaved = errno;
    const char ch = static_cast<char>(nSignal);
    [[maybe_unused]] const ssize_t n = ::write(g_fdWrite, &ch, 1);
    errno = nSaved;
}

} // namespace

CSignalPipe::CSignalPipe(QObject* pParent) : QObject(pParent) {}

CSignalPipe::~CSignalPipe()
{
    if (g_fdRead < 0)
        return;
    for (const int nSignal : kSignals)
        std::signal(nSignal, SIG_DFL);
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
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int nSignal : kSignals) {
        if (::sigaction(nSignal, &action, nullptr) != 0)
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
    for (ssize_t i = 0; i < nRead; ++i) {
        if (buffer[i] == SIGWINCH)
            bResized = true;
        else
            bInterrupted = true;
    }
    if (bResized)
        emit Resized();
    if (bInterrupted)
        emit Interrupted();
}
