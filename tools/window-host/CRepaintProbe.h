#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <vector>

class QWidget;

// Asks the window to repaint every interval and measures how long each request waits for its
// paint: the window's responsiveness while the server is flooded. Report() prints the figures.
class CRepaintProbe : public QObject
{
    Q_OBJECT
public:
    explicit CRepaintProbe(QWidget* pWindow, int nIntervalMs = 50);

    // "repaint: N requests, p50 A ms, p99 B ms, max C ms, unanswered D" on stderr.
    void Report() const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void Request();

    QWidget* m_pWindow;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nRequestedNs = -1; // the waiting request, or -1
    std::vector<double> m_vecDelaysMs;
    int m_nUnanswered = 0; // requests still waiting when the next one was due
};
