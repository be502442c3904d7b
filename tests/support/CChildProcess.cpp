/*
 * Runs a program under QProcess and lets a test feed it, signal it and wait on what it prints.
 * Environment changes have to be made before Start, which hands them to the process. The QProcess
 * output signals and the output getters all go through Collect, which moves new bytes into two
 * growing buffers; the waits pump events while they search those buffers or watch m_bFinished.
 */
#include "tests/support/CChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>

CChildProcess::CChildProcess() : m_env(QProcessEnvironment::systemEnvironment())
{
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { Collect(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { Collect(); });
    QObject::connect(&m_process, &QProcess::finished, [this] { m_bFinished = true; });
    // A program that never started emits no finished signal, so without this a wait for its exit
    // would run to the deadline.
    QObject::connect(&m_process, &QProcess::errorOccurred, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            m_bFinished = true;
    });
}

CChildProcess::~CChildProcess()
{
    // Ends the child while the members its signal handlers touch still exist, and before the
    // temporary folders are removed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kTimeoutMs);
    }
}

bool CChildProcess::WriteSettings(const QByteArray& strIni)
{
    QDir().mkpath(QFileInfo(SettingsFile()).path());
    QFile file(SettingsFile());
    return file.open(QIODevice::WriteOnly) && file.write(strIni) == strIni.size();
}

void CChildProcess::SetEnv(const QString& strName, const QString& strValue)
{
    // Null and empty differ: QString() removes the variable, while an empty string sets it to
    // nothing.
    if (strValue.isNull())
        m_env.remove(strName);
    else
        m_env.insert(strName, strValue);
}

bool CChildProcess::Start(const QString& strProgram, const QStringList& args,
                          const QByteArray& strIni)
{
    if (!strIni.isEmpty() && !WriteSettings(strIni))
        return false;
    m_process.setProcessEnvironment(m_env);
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
    // The id is 0 when nothing runs, and kill with 0 would signal the test's own process group.
    if (m_process.processId() > 0)
        ::kill(static_cast<pid_t>(m_process.processId()), nSignal);
}

bool CChildProcess::WaitForOutput(const QString& strText, int nTimeoutMs)
{
    const QByteArray utf8 = strText.toUtf8();
    return PumpUntil([&] { return Stdout().contains(utf8); }, nTimeoutMs);
}

bool CChildProcess::WaitForErrors(const QString& strText, int nTimeoutMs)
{
    const QByteArray utf8 = strText.toUtf8();
    return PumpUntil([&] { return Stderr().contains(utf8); }, nTimeoutMs);
}

std::optional<int> CChildProcess::WaitForExit(int nTimeoutMs)
{
    if (!PumpUntil([this] { return m_bFinished; }, nTimeoutMs))
        return std::nullopt;
    // Picks up output still unread when the child ended. A crash or a fatal signal is no normal
    // exit, so it gives no code.
    Collect();
    if (m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}

const QByteArray& CChildProcess::Stdout() const
{
    Collect();
    return m_stdout;
}

const QByteArray& CChildProcess::Stderr() const
{
    Collect();
    return m_stderr;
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

QString CChildProcess::SettingsFile() const
{
    return m_config.filePath(QStringLiteral("Quorvane/Velinto (Server).ini"));
}

void CChildProcess::Collect() const
{
    m_stdout += m_process.readAllStandardOutput();
    m_stderr += m_process.readAllStandardError();
}
