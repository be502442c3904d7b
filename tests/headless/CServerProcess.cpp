/*
 * Starts the server as a child process and turns its raw output into entries that tests can
 * compare exactly. Entries() parses the whole output afresh on each call, Lines() keeps the text
 * part of the entries, and WaitForLine() repeats that until the wanted line appears or time runs
 * out. The ServerLog functions build expected lines in the same stripped form.
 */
#include "tests/headless/CServerProcess.h"

#include <QRegularExpression>

namespace {

// Every log line: the ISO 8601 time with its UTC offset, the log, the source and the text, and
// last, after a tab, the peer of a line about one connection.
const QRegularExpression kLogLine(QStringLiteral(
    R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d) (\[(?:server|clients)\] .*?)(?:\t\[peer ([^ \]]+|\[[^ \]]+\]:\d+)\])?$)"));

} // namespace

CServerProcess::CServerProcess(const QByteArray& strSettings)
{
    // Saved before Start, so that the program finds the settings when it launches.
    if (!strSettings.isEmpty())
        WriteSettings(strSettings);
}

bool CServerProcess::Start(const QStringList& args, const QString& strProgram)
{
    return CChildProcess::Start(strProgram, args);
}

QList<CServerProcess::SEntry> CServerProcess::Entries() const
{
    QList<SEntry> entries;
    for (const QString& strLine : Output().split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = kLogLine.match(strLine);
        if (match.hasMatch())
            entries.push_back({match.captured(1), match.captured(2), match.captured(3)});
        else
            entries.push_back({{}, QStringLiteral("<no time> ") + strLine, {}});
    }
    return entries;
}

QStringList CServerProcess::Lines() const
{
    QStringList lines;
    for (const SEntry& entry : Entries())
        lines << entry.m_strLine;
    return lines;
}

bool CServerProcess::WaitForLine(const QString& strLine)
{
    // Matches a whole line, not a part of one, and succeeds at once if it was logged earlier.
    return PumpUntil([&] { return Lines().contains(strLine); }, kTimeoutMs);
}

namespace ServerLog {

QString Started(quint16 nPort)
{
    return QStringLiteral("[server] Server: Server started and online on port %1!").arg(nPort);
}

QString Stopped()
{
    return QStringLiteral("[server] Server: Server shutdown and offline!");
}

QString Accepted()
{
    return QStringLiteral("[server] Server: Connection accepted.");
}

QString Listening(const CServerProcess& server, const QString& strEndpoints,
                  const QString& strLimit)
{
    return QStringLiteral("[server] Server: Listening on %1; client limit %2; settings %3")
        .arg(strEndpoints, strLimit, server.SettingsFile());
}

} // namespace ServerLog
