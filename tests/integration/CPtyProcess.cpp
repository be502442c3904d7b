/*
 * Runs a program on a pseudo-terminal made by forkpty and talks to it through the master
 * descriptor. Drain is the centre: it moves pending output into m_output and collects the exit
 * status, and Output and both waits call it, since nothing reads the terminal in the background.
 * Start must succeed before keys are typed or the size is changed. After HangUp the output so far
 * and the exit status can still be had.
 */
#include "tests/integration/CPtyProcess.h"

#include "tests/support/CChildProcess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

CPtyProcess::~CPtyProcess()
{
    // A set m_nStatus means the child was already reaped and its id may belong to another process
    // by now. Otherwise it is killed and waited for, so no zombie stays behind.
    if (m_pid > 0 && !m_nStatus) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_fdMaster >= 0)
        ::close(m_fdMaster);
}

bool CPtyProcess::Available()
{
    int fdMaster = -1;
    int fdSlave = -1;
    if (::openpty(&fdMaster, &fdSlave, nullptr, nullptr, nullptr) != 0)
        return false;
    ::close(fdSlave);
    ::close(fdMaster);
    return true;
}

bool CPtyProcess::Start(const QString& strProgram, const QStringList& args,
                        const QStringList& lstEnv)
{
    // Everything the child needs is built before the fork: after it, only exec.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(strProgram));
    for (const QString& strArg : args)
        storage.push_back(strArg.toUtf8());
    // Counts the program name as well, so the first nArgs entries of storage become argv and the
    // rest the environment.
    const qsizetype nArgs = static_cast<qsizetype>(storage.size());
    QStringList lstAll{QStringLiteral("TERM=xterm"), QStringLiteral("INPUTRC=/dev/null")};
    lstAll += lstEnv;
    for (char** p = environ; *p; ++p) {
        const QString strEntry = QString::fromLocal8Bit(*p);
        // The "=" is kept in the name so that only whole names match: an inherited "TERM=screen"
        // gives "TERM=" and yields to "TERM=xterm", while "TERMINFO=/x" is kept.
        const QString strName = strEntry.section(u'=', 0, 0) + u'=';
        const bool bOverridden = std::any_of(
            lstAll.begin(), lstAll.end(), [&](const QString& s) { return s.startsWith(strName); });
        if (!bOverridden)
            lstAll.append(strEntry);
    }
    for (const QString& strEntry : lstAll)
        storage.push_back(strEntry.toLocal8Bit());
    // Both arrays point into the byte arrays of storage, which must stay alive and unchanged until
    // execve has used them.
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (qsizetype i = 0; i < static_cast<qsizetype>(storage.size()); ++i)
        (i < nArgs ? argv : envp).push_back(storage[static_cast<size_t>(i)].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    struct winsize size = {};
    size.ws_row = 24;
    size.ws_col = 80;
    m_pid = ::forkpty(&m_fdMaster, nullptr, nullptr, &size);
    if (m_pid < 0)
        return false;
    // execve returns only on failure. _exit then leaves without running the test runner's exit
    // handlers in the copy, and the parent sees exit code 127, although Start itself returned
    // true.
    if (m_pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::fcntl(m_fdMaster, F_SETFL, ::fcntl(m_fdMaster, F_GETFL) | O_NONBLOCK);
    return true;
}

void CPtyProcess::Type(const QByteArray& keys)
{
    // Key by key, as a person types: a program must not depend on whole lines arriving at once.
    for (const char ch : keys) {
        while (::write(m_fdMaster, &ch, 1) < 0 && errno == EINTR) {
        }
    }
}

void CPtyProcess::HangUp()
{
    // Output still waiting in the terminal is lost once the master is closed, so it is fetched
    // first.
    Drain();
    ::close(m_fdMaster);
    // With -1, Drain skips reading but still collects the exit status, and the destructor does not
    // close the descriptor twice.
    m_fdMaster = -1;
}

void CPtyProcess::Resize(int nRows, int nColumns)
{
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(nRows);
    size.ws_col = static_cast<unsigned short>(nColumns);
    ::ioctl(m_fdMaster, TIOCSWINSZ, &size);
}

void CPtyProcess::Drain()
{
    char buffer[4096];
    // Bounded by what the terminal holds right now.
    for (int i = 0; m_fdMaster >= 0 && i < 1024; ++i) {
        // The master is non-blocking, so an empty terminal gives an error here instead of a wait.
        // End of file and other errors end the loop as well.
        const ssize_t n = ::read(m_fdMaster, buffer, sizeof buffer);
        if (n <= 0)
            break;
        m_output.append(buffer, n);
    }
    // A child can be reaped only once, so the result is kept: exit code 3 is stored as 3, an end
    // by signal as -1, which WaitForExit turns into nothing.
    if (!m_nStatus && m_pid > 0) {
        int nStatus = 0;
        if (::waitpid(m_pid, &nStatus, WNOHANG) == m_pid)
            m_nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    }
}

bool CPtyProcess::InLineMode() const
{
    struct termios settings = {};
    if (::tcgetattr(m_fdMaster, &settings) != 0)
        return false;
    // Both flags must be set: a program that edits lines itself typically clears them and has to
    // put them back.
    return (settings.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

const QByteArray& CPtyProcess::Output()
{
    Drain();
    return m_output;
}

bool CPtyProcess::WaitForOutput(const QByteArray& text, qsizetype nFrom)
{
    return PumpUntil(
        [&] {
            Drain();
            return m_output.indexOf(text, nFrom) >= 0;
        },
        CChildProcess::kTimeoutMs);
}

std::optional<int> CPtyProcess::WaitForExit()
{
    PumpUntil(
        [&] {
            Drain();
            return m_nStatus.has_value();
        },
        CChildProcess::kTimeoutMs);
    if (!m_nStatus || *m_nStatus < 0)
        return std::nullopt;
    return m_nStatus;
}
