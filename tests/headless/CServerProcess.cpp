#include "tests/headless/CServerProcess.h"

#include "tests/support/CTestClient.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>

#include <csignal>

namespace {

// Every log line: the time in the English pattern, the log, the source and the text.
const QRegularExpression
    kLogLine(QStringLiteral(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d (\[(server|clients)\] .*)$)"));

} // namespace

CServerProcess::CServerProcess(const QByteArray& strSettings)
{
    if (!strSettings.isEmpty()) {
        QDir().mkpath(QFileInfo(SettingsFile()).path());
        QFile file(SettingsFile());
        if (file.open(QIODevice::WriteOnly))
            file.write(strSettings);
    }
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
}

CServerProcess::~CServerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kTimeoutMs);
    }
}

void CServerProcess::SetEnv(const QString& strName, const QString& strValue)
{
    if (strValue.isNull())
        m_env.remove(strName);
    else
        m_env.insert(strName, strValue);
}

void CServerProcess::Start(const QStringList& args)
{
    m_process.setProcessEnvironment(m_env);
    m_process.start(QStringLiteral(VELINTO_SERVER_BINARY), args);
}

bool CServerProcess::Finish()
{
    const bool bDone =
        PumpUntil([&] { return m_process.state() == QProcess::NotRunning; }, kTimeoutMs);
    Collect();
    return bDone && m_process.exitStatus() == QProcess::NormalExit;
}

void CServerProcess::Signal(int nSignal)
{
    ::kill(static_cast<pid_t>(m_process.processId()), nSignal);
}

QStringList CServerProcess::Lines()
{
    Collect();
    QStringList lines;
    for (const QString& strLine : QString::fromUtf8(m_out).split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = kLogLine.match(strLine);
        lines << (match.hasMatch() ? match.captured(1) : QStringLiteral("<no time> ") + strLine);
    }
    return lines;
}

bool CServerProcess::WaitForLine(const QString& strLine)
{
    return PumpUntil([&] { return Lines().contains(strLine); }, kTimeoutMs);
}

bool CServerProcess::WaitForStderr(const QByteArray& strText)
{
    return PumpUntil([&] { return Stderr().contains(strText); }, kTimeoutMs);
}

QByteArray CServerProcess::Stdout()
{
    Collect();
    return m_out;
}

QByteArray CServerProcess::Stderr()
{
    Collect();
    return m_err;
}

QString CServerProcess::SettingsFile() const
{
    return m_config.filePath(QStringLiteral("Quorvane/Velinto (Server).ini"));
}

void CServerProcess::Collect()
{
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
}
