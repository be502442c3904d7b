/*
 * Starts the program and then handles requests from a second start and tab switching by keyboard.
 * InitInstance makes the instance guard, the settings and the frame in that order. If another
 * instance runs, it stops before the last two exist, so Settings() needs InitInstance to have
 * returned true. The application filters its own events, which lets it see key presses meant for
 * its widgets.
 */
#include "shell/CServerApp.h"

#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "platform/ResourceIds.h"
#include "platform/gui/CSingleInstance.h"
#include "shell/CMainFrame.h"
#include "shell/CSplashWnd.h"

#include <QKeyEvent>
#include <QTabWidget>

CServerApp::CServerApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(CResourceModule::Default().String(IDS_APP_NAME));
    setQuitOnLastWindowClosed(true);
}

CServerApp::~CServerApp()
{
    // The frame was given a reference to the settings, so it goes first. reset() nulls m_pFrame
    // before deleting, so eventFilter does not act on a half-destroyed frame.
    m_pFrame.reset();
}

bool CServerApp::InitInstance()
{
    m_pInstance = std::make_unique<CSingleInstance>();
    if (m_pInstance->IsAnotherRunning()) {
        m_pInstance->ActivateOther();
        return false;
    }
    m_pSettings = std::make_unique<CSettingsStore>();
    if (m_pSettings->GetInt(Setting::ShowSplash) == 0)
        CSplashWnd::DisplaySplash(CSplashWnd::kStartupMs);
    m_pFrame = std::make_unique<CMainFrame>(*m_pSettings);
    // A window hidden in the notification area is not the last visible window, so its close
    // would not end the program by itself.
    connect(m_pFrame.get(), &CMainFrame::closed, this, &QCoreApplication::quit,
            Qt::QueuedConnection);
    m_pFrame->show();
    CSplashWnd::RaiseSplash();
    // Connected before Publish, so a request that comes in afterwards finds its receiver.
    connect(m_pInstance.get(), &CSingleInstance::activateRequested, this,
            &CServerApp::OnActivateRequested);
    m_pInstance->Publish();
    installEventFilter(this);
    return true;
}

void CServerApp::OnActivateRequested()
{
    if (!m_pFrame || m_pFrame->Tray().IsHiddenInTray())
        return; // a window in the notification area stays there
    if (m_pFrame->isMinimized())
        m_pFrame->showNormal();
    m_pFrame->raise();
    m_pFrame->activateWindow();
}

bool CServerApp::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress && m_pFrame) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Qt usually reports Shift+Tab as Key_Backtab, so both key codes are accepted.
        const bool bTab = pKey->key() == Qt::Key_Tab || pKey->key() == Qt::Key_Backtab;
        if (bTab && (pKey->modifiers() & Qt::ControlModifier)) {
            // The nearest tab window above the focused widget.
            for (QWidget* p = focusWidget(); p; p = p->parentWidget()) {
                if (auto* pTabs = qobject_cast<QTabWidget*>(p)) {
                    const int nStep =
                        pKey->key() == Qt::Key_Backtab || (pKey->modifiers() & Qt::ShiftModifier)
                            ? -1
                            : 1;
                    // Adding count() keeps the sum from going negative: with 3 tabs, a step back
                    // from tab 0 gives (0 - 1 + 3) % 3 = 2, and a step on from tab 2 gives 6 % 3 =
                    // 0.
                    pTabs->setCurrentIndex((pTabs->currentIndex() + nStep + pTabs->count()) %
                                           pTabs->count());
                    return true;
                }
            }
        }
    }
    return QApplication::eventFilter(pWatched, pEvent);
}
