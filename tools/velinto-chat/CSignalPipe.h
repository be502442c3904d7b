#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

// Turns SIGINT, SIGTERM, SIGHUP, SIGWINCH and SIGTSTP into signals on the event loop: the
// handler only writes the signal's number into a socket pair, the loop reads it.
class CSignalPipe : public QObject
{
    Q_OBJECT

public:
    explicit CSignalPipe(QObject* pParent = nullptr);
    ~CSignalPipe() override;
    // False when the pipe or a handler could not be set up.
    bool Install();

signals:
    // Ctrl-C, a stop request or a closed terminal.
    void interrupted();
    void resized();
    // Ctrl-Z: the process stops right after this signal and carries on after Resumed.
    void aboutToSuspend();
    void resumed();

private:
    void OnReadable();
    void Suspend();

    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
