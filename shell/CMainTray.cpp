/*
 * Watches a main window for being minimized and hides it behind a notification area icon until a
 * double click or a RestoreFromTray call brings it back. The event filter records the old state
 * and geometry before hiding, and both restoring and ShownPlacement rely on that record.
 */
#include "shell/CMainTray.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindowStateChangeEvent>

CMainTray::CMainTray(QMainWindow& window)
    : QObject(&window), m_window(window), m_pTrayIcon(new QSystemTrayIcon(this)),
      m_pTrayMenu(new QMenu(&window))
{
    m_window.installEventFilter(this);
    m_pTrayIcon->setContextMenu(m_pTrayMenu);
    connect(m_pTrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason eReason) { OnTrayActivated(eReason); });
    // The menu can be refilled by its owner at any time, so the default item is chosen again at
    // each opening.
    connect(m_pTrayMenu, &QMenu::aboutToShow, this, [this] {
        const QList<QAction*> lstActions = m_pTrayMenu->actions();
        m_pTrayMenu->setDefaultAction(lstActions.isEmpty() ? nullptr : lstActions.first());
    });
}

CMainTray::~CMainTray()
{
    RemoveTrayIcon();
}

void CMainTray::SetTrayIcon(const QIcon& icon)
{
    if (!icon.isNull())
        m_pTrayIcon->setIcon(icon);
}

void CMainTray::SetTrayTip(const QString& strTip)
{
    m_pTrayIcon->setToolTip(strTip.left(63));
}

bool CMainTray::IsTrayIconShown() const
{
    return m_pTrayIcon->isVisible();
}

CWindowPlacement CMainTray::ShownPlacement() const
{
    if (!m_bHiddenInTray)
        return CWindowPlacement::FromWidget(&m_window);
    // Dropping the minimized bit keeps the rest: a window that was maximized is still saved as
    // maximized.
    return CWindowPlacement::FromState(m_rcBeforeHide, m_stateBeforeHide & ~Qt::WindowMinimized);
}

bool CMainTray::AddTrayIcon()
{
    if (m_pTrayIcon->isVisible())
        return false;
    m_pTrayIcon->show();
    return true;
}

void CMainTray::RemoveTrayIcon()
{
    m_pTrayIcon->hide();
}

void CMainTray::RestoreFromTray()
{
    if (!m_bMinimizeToTray || !m_bHiddenInTray)
        return;
    // Cleared first, so that a hide still waiting on the zero timer finds the flag down and leaves
    // the window visible.
    m_bHiddenInTray = false;
    m_window.setWindowState(m_stateBeforeHide & ~Qt::WindowMinimized);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
    RemoveTrayIcon();
}

bool CMainTray::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != &m_window || pEvent->type() != QEvent::WindowStateChange ||
        !(m_window.windowState() & Qt::WindowMinimized))
        return false;
    if (!m_bMinimizeToTray || !QSystemTrayIcon::isSystemTrayAvailable())
        return false; // an ordinary minimize
    m_stateBeforeHide = static_cast<QWindowStateChangeEvent*>(pEvent)->oldState();
    // Must be taken now, before the timer hides the window.
    m_rcBeforeHide = CWindowPlacement::FromWidget(&m_window).NormalRect();
    m_bHiddenInTray = true;
    AddTrayIcon();
    // Hide once the minimize has been handled, so the window leaves the task bar.
    QTimer::singleShot(0, this, [this] {
        if (m_bHiddenInTray)
            m_window.hide();
    });
    // False lets the window process the state change itself.
    return false;
}

void CMainTray::OnTrayActivated(int nReason)
{
    if (nReason == QSystemTrayIcon::DoubleClick)
        RestoreFromTray();
}
