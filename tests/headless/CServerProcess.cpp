#include "tests/headless/CServerProcess.h"

#include <QRegularExpression>

namespace {

// Every log line: the time in the English pattern, the log, the source and the text.
const QRegularExpression
    kLogLine(QStringLiteral(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d (\[(server|clients)\] .*)$)"));

} // namespace

CServerProcess::CServerProcess(const QByteArray& strSettings)
{
    if (!strSettings.isEmpty())
        WriteSettings(strSettings);
}

void CServerProcess::Start(const QStringList& args)
{
    CChildProcess::Start(QStringLiteral(VELINTO_SERVER_BINARY), args);
}

bool CServerProcess::Finish()
{
    const std::optional<int> nExit = WaitForExit();
    m_nExitCode = nExit.value_or(-1);
    return nExit.has_value();
}

QStringList CServerProcess::Lines() const
{
    QStringList lines;
    for (const QString& strLine : Output().split(u'\n', Qt::SkipEmptyParts)) {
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
    return WaitForErrors(QString::fromUtf8(strText));
}
