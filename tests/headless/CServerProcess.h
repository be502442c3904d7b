#pragma once

#include "tests/support/CChildProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The velinto-server program run as a child process (the shared harness), with what the
// headless tests read from it: the log lines without their time stamps.
class CServerProcess : public CChildProcess
{
public:
    explicit CServerProcess(const QByteArray& strSettings = {});

    void Start(const QStringList& args);
    // Runs to the end; false when it did not end in time or crashed.
    bool Finish();
    int ExitCode() const { return m_nExitCode; }

    // The log lines so far without their time stamps; a line without one is kept whole, marked
    // "<no time> ", so that a comparison shows it.
    QStringList Lines() const;
    bool WaitForLine(const QString& strLine);
    bool WaitForStderr(const QByteArray& strText);

private:
    int m_nExitCode = -1;
};
