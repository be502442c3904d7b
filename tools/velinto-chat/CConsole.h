#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdio>

// The user's side of a chat session: lines typed in, lines printed out. The plain console
// serves pipes and files; the line editor serves a terminal.
class CConsole : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts reading standard input; EndOfInput follows at once when there is none.
    virtual void Start() = 0;
    // A line for standard output (UTF-8).
    virtual void PrintLine(const QString& strLine) = 0;
    // A line for standard error, after "velinto-chat: ".
    virtual void PrintError(const QString& strLine) = 0;
    // The screen names signed in, offered by completion.
    virtual void SetNames(const QStringList& lstNames);
    // The terminal changed its size.
    virtual void Resize();
    // The process is about to stop (Ctrl-Z), and has been continued.
    virtual void Suspend();
    virtual void Resume();
    // The session is over: leave the terminal as it was found.
    virtual void Stop();

signals:
    void lineRead(const QString& strLine);
    void endOfInput();
};

// Writes strText to the stream as UTF-8 and flushes it.
void WriteUtf8(std::FILE* pStream, const QString& strText);
