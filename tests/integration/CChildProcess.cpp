/*
 * Runs a program through QProcess and gathers its two output streams in byte buffers that signal
 * handlers fill. The handlers run while Qt processes the child's events, so the waits poll their
 * condition through PumpUntil instead of blocking. Start comes first; Type, CloseInput, Terminate
 * and Signal then act on the running child. WaitForExit relies on m_bFinished, which the handlers
 * set.
 */
#include "tests/integration/CChildProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTimer>

#include <csignal>

CChildProcess::CChildProcess()
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { m_stdout += m_process.readAllStandardOutput(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_stderr += m_process.readAllStandardError(); });
    QObject::connect(&m_process, &QProcess::finished, [this] { m_bFinished = true; });
    // QProcess does not emit finished for a program that could not be started, so without this
    // handler WaitForExit would pump until its deadline.
    QObject::connect(&m_process, &QProcess::errorOccurred, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            m_bFinished = true;
    });
}

CChildProcess::~CChildProcess()
{
    // The child is ended here, while m_stdout and m_stderr still exist: they are destroyed before
    // m_process, and the handlers write to them.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kTimeoutMs);
    }
}

bool CChildProcess::Start(const QString& strProgram, const QStringList& args,
                          const QByteArray& strIni)
{
    if (!strIni.isEmpty()) {
        const QString strDir = m_config.filePath(QStringLiteral("Quorvane"));
        QDir().mkpath(strDir);
        QFile file(strDir + QStringLiteral("/Velinto (Server).ini"));
        // The file closes at the end of this block, so the text is on disk before the child starts
        // and reads it.
        if (!file.open(QIODevice::WriteOnly) || file.write(strIni) != strIni.size())
            return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    m_process.setProcessEnvironment(env);
    m_process.start(strProgram, args);
    return m_process.waitForStarted(kTimeoutMs);
}

void CChildProcess::Type(const QString& strLine)
{
    m_process.write((strLine + u'\n').toUtf8());
}

void CChildProcess::CloseInput()
{
    m_process.closeWriteChannel();
}

void CChildProcess::Terminate()
{
    m_process.terminate();
}

void CChildProcess::Signal(int nSignal)
{
    // The process id is 0 when nothing runs, and kill with 0 would signal the test runner's own
    // process group.
    if (m_process.processId() > 0)
        ::kill(static_cast<pid_t>(m_process.processId()), nSignal);
}

bool CChildProcess::WaitForOutput(const QString& strText, int nTimeoutMs)
{
    // Compared as bytes, so a character that has only partly arrived cannot disturb the search.
    // Text printed before the call counts too.
    const QByteArray utf8 = strText.toUtf8();
    return PumpUntil([&] { return m_stdout.contains(utf8); }, nTimeoutMs);
}

std::optional<int> CChildProcess::WaitForExit(int nTimeoutMs)
{
    if (!PumpUntil([this] { return m_bFinished; }, nTimeoutMs))
        return std::nullopt;
    // Takes whatever is still unread at the end, so Output and Errors are complete once this
    // returns.
    m_stdout += m_process.readAllStandardOutput();
    m_stderr += m_process.readAllStandardError();
    if (m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}

QString CChildProcess::LastLineStartingWith(const QString& strPrefix) const
{
    const QStringList lstLines = Output().split(u'\n');
    for (auto it = lstLines.crbegin(); it != lstLines.crend(); ++it) {
        if (it->startsWith(strPrefix))
            return *it;
    }
    return {};
}
