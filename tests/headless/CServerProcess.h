#pragma once

#include "tests/support/FreePort.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The velinto-server program run as a child process with its own settings and runtime
// folders; every wait pumps the Qt event loop and is bounded.
class CServerProcess
{
public:
    static constexpr int kTimeoutMs = 15000;

    explicit CServerProcess(const QByteArray& strSettings = {});
    ~CServerProcess();
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    // Sets (or, with a null value, removes) a variable of the child's environment.
    void SetEnv(const QString& strName, const QString& strValue);
    void Start(const QStringList& args);
    // Runs to the end; false when it did not end in time or crashed.
    bool Finish();
    int ExitCode() const { return m_process.exitCode(); }
    void Signal(int nSignal);

    // The log lines so far without their time stamps; a line without one is kept whole, marked
    // "<no time> ", so that a comparison shows it.
    QStringList Lines();
    bool WaitForLine(const QString& strLine);
    bool WaitForStderr(const QByteArray& strText);
    QByteArray Stdout();
    QByteArray Stderr();
    QString SettingsFile() const;
    QString RuntimeFolder() const { return m_runtime.path(); }

private:
    void Collect();

    QTemporaryDir m_config;
    QTemporaryDir m_runtime;
    QProcess m_process;
    QProcessEnvironment m_env;
    QByteArray m_out;
    QByteArray m_err;
};
