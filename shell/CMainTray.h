#pragma once

#include "platform/gui/CWindowPlacement.h"

#include <QObject>
#include <QRect>

class QMainWindow;
class QMenu;
class QSystemTrayIcon;

// Hides a main window into the notification area instead of minimizing it, and brings it
// back. The icon exists only while the window is hidden. Where the desktop has no
// notification area, minimizing minimizes normally. A child of the window it serves.
class CMainTray : public QObject
{
    Q_OBJECT
public:
    explicit CMainTray(QMainWindow& window);
    ~CMainTray() override;

    void SetMinimizeToTray(bool bMinimize) { m_bMinimizeToTray = bMinimize; }
    bool MinimizeToTray() const { return m_bMinimizeToTray; }
    void SetTrayIcon(const QIcon& icon);
    // The tip keeps at most its first 63 characters.
    void SetTrayTip(const QString& strTip);
    // The menu shown on the icon; its first action is the default (bold) item.
    QMenu* TrayMenu() const { return m_pTrayMenu; }
    bool IsTrayIconShown() const;
    bool IsHiddenInTray() const { return m_bHiddenInTray; }
    // The placement to save: while the window is hidden in the notification area, the
    // geometry and state it had before and comes back in, not the hidden window's own.
    CWindowPlacement ShownPlacement() const;

    bool AddTrayIcon();
    void RemoveTrayIcon();
    // Shows the window again in the state it had when it was hidden.
    void RestoreFromTray();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnTrayActivated(int nReason);

    QMainWindow& m_window;
    bool m_bMinimizeToTray = true;
    bool m_bHiddenInTray = false;
    Qt::WindowStates m_stateBeforeHide;
    QRect m_rcBeforeHide; // the desktop forgets the frame of a hidden window
    QSystemTrayIcon* m_pTrayIcon;
    QMenu* m_pTrayMenu;
};
