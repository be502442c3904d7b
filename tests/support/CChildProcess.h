#pragma once

#include "tests/support/FreePort.h"
#include "tests/support/Pump.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A program run as a child process for the tests, with empty settings (XDG_CONFIG_HOME) and
// runtime (XDG_RUNTIME_DIR) folders of its own: what it prints is collected as it arrives,
// and every wait pumps the event loop until a condition holds or a deadline passes.
class CChildProcess
{
public:
    static constexpr int kTimeoutMs = 15000;

    CChildProcess();
    virtual ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Writes the settings file ("Quorvane/Velinto (Server).ini" in the settings folder).
    bool WriteSettings(const QByteArray& strIni);
    // Sets (or, with a null value, removes) a variable of the child's environment.
    void SetEnv(const QString& strName, const QString& strValue);
    // Starts the program; optional INI text becomes its settings file first.
    bool Start(const QString& strProgram, const QStringList& args, const QByteArray& strIni = {});

    // Writes a line (UTF-8) to its standard input.
    void Type(const QString& strLine);
    void CloseInput();
    // Sends SIGTERM.
    void Terminate();
    // Sends nSignal.
    void Signal(int nSignal);

    // True once standard output (or error) holds strText (collected so far, UTF-8).
    bool WaitForOutput(const QString& strText, int nTimeoutMs = kTimeoutMs);
    bool WaitForErrors(const QString& strText, int nTimeoutMs = kTimeoutMs);
    // The exit code, or nothing when it did not end normally in time.
    std::optional<int> WaitForExit(int nTimeoutMs = kTimeoutMs);

    QString Output() const { return QString::fromUtf8(Stdout()); }
    QString Errors() const { return QString::fromUtf8(Stderr()); }
    // What arrived so far, as bytes.
    const QByteArray& Stdout() const;
    const QByteArray& Stderr() const;
    // The last line of standard output that starts with strPrefix; empty when none does.
    QString LastLineStartingWith(const QString& strPrefix) const;

    QString SettingsFile() const;
    QString RuntimeFolder() const { return m_runtime.path(); }

private:
    void Collect() const;

    QTemporaryDir m_config;
    QTemporaryDir m_runtime;
    QProcessEnvironment m_env;
    mutable QProcess m_process;
    mutable QByteArray m_stdout;
    mutable QByteArray m_stderr;
    bool m_bFinished = false;
};
