#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

// The five panes of the status bar: the message pane, connection state, client count, chat
// line count and the clock. Widths start from the English sizing strings and widen to show
// each pane's whole text.
class CStatusPanes : public QObject
{
    Q_OBJECT
public:
    explicit CStatusPanes(QStatusBar* pBar);

    void Update(bool bRunning, int nClients, int nMessages);
    void UpdateClock();

    QLabel* StatePane() const { return m_pState; }
    QLabel* ClientsPane() const { return m_pClients; }
    QLabel* ComPane() const { return m_pCom; }
    QLabel* ClockPane() const { return m_pClock; }

private:
    QLabel* m_pState;
    QLabel* m_pClients;
    QLabel* m_pCom;
    QLabel* m_pClock;
};
