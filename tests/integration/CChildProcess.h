#pragma once

#include "tests/support/FreePort.h"
#include "tests/support/Pump.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// A program run as a child process for the integration tests: what it prints is collected as
// it arrives, and every wait pumps the event loop until a condition holds or a deadline passes.
class CChildProcess
{
public:
    static constexpr int kTimeoutMs = 8000;

    CChildProcess();
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts with its own empty settings folder (XDG_CONFIG_HOME); optional INI text for
    // "Quorvane/Velinto (Server).ini" in it.
    bool Start(const QString& strProgram, const QStringList& args, const QByteArray& strIni = {});

    // Writes a line (UTF-8) to its standard input.
    void Type(const QString& strLine);
    void CloseInput();
    // Sends SIGTERM.
    void Terminate();
    // Sends nSignal.
    void Signal(int nSignal);

    // True once standard output holds strText (collected so far, UTF-8).
    bool WaitForOutput(const QString& strText, int nTimeoutMs = kTimeoutMs);
    // The exit code, or nothing when it did not end normally in time.
    std::optional<int> WaitForExit(int nTimeoutMs = kTimeoutMs);

    QString Output() const { return QString::fromUtf8(m_stdout); }
    QString Errors() const { return QString::fromUtf8(m_stderr); }
    // The last line of standard output that starts with strPrefix; empty when none does.
    QString LastLineStartingWith(const QString& strPrefix) const;

private:
    QTemporaryDir m_config;
    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    bool m_bFinished = false;
};
