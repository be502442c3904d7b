#pragma once

#include "tests/support/CChildProcess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The velinto-server program run as a child process (the shared harness), with what the
// headless tests read from it: the log lines taken apart into time stamp, line and peer.
class CServerProcess : public CChildProcess
{
public:
    explicit CServerProcess(const QByteArray& strSettings = {});

    // Starts velinto-server, or strProgram (a copy of it, a shell that runs it), with args;
    // false when it could not be started.
    bool Start(const QStringList& args,
               const QString& strProgram = QStringLiteral(VELINTO_SERVER_BINARY));

    // One log line taken apart: its time stamp, the line without time and peer, the peer
    // ("127.0.0.1:50312", "[::1]:50312", empty when it names none).
    struct SEntry
    {
        QString m_strTime;
        QString m_strLine;
        QString m_strPeer;
    };
    QList<SEntry> Entries() const;
    // The log lines so far without their time stamps and peers; a line without a time stamp is
    // kept whole, marked "<no time> ", so that a comparison shows it.
    QStringList Lines() const;
    bool WaitForLine(const QString& strLine);
};

// The server's log lines as Lines() gives them, in English.
namespace ServerLog {
QString Started(quint16 nPort);
QString Stopped();
QString Accepted();
// The start line that names where the server listens, its limit and its settings.
QString Listening(const CServerProcess& server, const QString& strEndpoints,
                  const QString& strLimit);
} // namespace ServerLog
