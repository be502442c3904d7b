#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

// A program run on a pseudo-terminal, as a person at a terminal runs it: what it writes to the
// terminal is collected as it arrives, keys are written as the terminal would send them.
class CPtyProcess
{
public:
    CPtyProcess() = default;
    ~CPtyProcess();
    CPtyProcess(const CPtyProcess&) = delete;
    CPtyProcess& operator=(const CPtyProcess&) = delete;

    // True when a pseudo-terminal can be had here.
    static bool Available();

    // Starts strProgram with the environment plus lstEnv ("NAME=value"), on an 80x24
    // terminal of type xterm that reads no inputrc.
    bool Start(const QString& strProgram, const QStringList& args, const QStringList& lstEnv);

    // Writes keys as typed (escape sequences included).
    void Type(const QByteArray& keys);
    // Closes the terminal, as when its window is closed: the program gets SIGHUP.
    void HangUp();
    // Changes the terminal's size; the program gets SIGWINCH.
    void Resize(int nRows, int nColumns);

    // True once the output from byte nFrom on holds strText (UTF-8); pumps the event loop.
    bool WaitForOutput(const QByteArray& text, qsizetype nFrom = 0);
    // The exit code, or nothing when it did not end normally in time.
    std::optional<int> WaitForExit();

    const QByteArray& Output();
    // True when the terminal is in line mode with echo, as a shell leaves it for a program.
    bool InLineMode() const;

private:
    void Drain();

    pid_t m_pid = -1;
    int m_fdMaster = -1;
    QByteArray m_output;
    std::optional<int> m_nStatus;
};
