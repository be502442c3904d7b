/*
 * Builds a real main window on a settings file in a temporary folder and hands its parts to the
 * tests. OpenFrame makes the store first and constructs the frame on it; DestroyFrame takes them
 * down in the reverse order. The file outlives both, so CloseAndReopen lets a test compare what
 * one window saved with what the next restores. The lookups by object name give null when no child
 * matches.
 */
#include "tests/support/CFrameFixture.h"

#include "platform/gui/CCommandSet.h"
#include "shell/CParametersBar.h"
#include "shell/CStatusPanes.h"
#include "tests/support/Pump.h"
#include "views/CClientInfosView.h"
#include "views/CClientMessagesView.h"
#include "views/CClientsComView.h"
#include "views/CClientsListView.h"
#include "views/CServerComView.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>

void CFrameFixture::TearDown()
{
    DestroyFrame();
}

void CFrameFixture::OpenStore()
{
    if (!m_pSettings)
        m_pSettings =
            std::make_unique<CSettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
}

void CFrameFixture::OpenFrame(bool bHookErrors)
{
    OpenStore();
    m_pFrame = std::make_unique<CMainFrame>(*m_pSettings);
    // The hooks are set before the window is shown and events run, so a question or error raised
    // that early already reaches the fixture.
    m_pFrame->m_fnConfirmStop = [this](int nClients) {
        m_vecAsked.push_back(nClients);
        return m_bAnswer;
    };
    if (bHookErrors) {
        m_pFrame->m_fnShowError = [this](const QString& strText) {
            m_vecErrors.push_back(strText);
        };
    }
    m_pFrame->show();
    QApplication::processEvents();
}

void CFrameFixture::DestroyFrame()
{
    // The frame was built on the store, so it goes first, then objects awaiting deletion, and the
    // store last.
    m_pFrame.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pSettings.reset();
}

void CFrameFixture::CloseAndReopen()
{
    // A failed assertion leaves only this helper, not the calling test; the old frame then stays
    // in place.
    ASSERT_TRUE(m_pFrame->close());
    DestroyFrame();
    // The new frame hooks errors even if the first was opened without, and the kept counts and
    // errors carry over.
    OpenFrame();
}

CCommandSet& CFrameFixture::Commands()
{
    return m_pFrame->Commands();
}

QAction* CFrameFixture::Command(int nId)
{
    return Commands().Action(nId);
}

CClientsListView* CFrameFixture::ClientsListView()
{
    return m_pFrame->findChild<CClientsListView*>(QStringLiteral("ClientsListView"));
}

CClientInfosView* CFrameFixture::ClientInfosView()
{
    return m_pFrame->findChild<CClientInfosView*>(QStringLiteral("ClientInfosView"));
}

QTabWidget* CFrameFixture::Tabs(CMainFrame& frame)
{
    return frame.findChild<QTabWidget*>(QStringLiteral("MainTabs"));
}

QTabWidget* CFrameFixture::ServerTabs(CMainFrame& frame)
{
    return frame.findChild<QTabWidget*>(QStringLiteral("ServerTabs"));
}

CServerComView* CFrameFixture::ServerLogView(CMainFrame& frame)
{
    return frame.findChild<CServerComView*>(QStringLiteral("ServerComView"));
}

CClientsComView* CFrameFixture::ClientsLogView(CMainFrame& frame)
{
    return frame.findChild<CClientsComView*>(QStringLiteral("ClientsComView"));
}

CClientMessagesView* CFrameFixture::ClientMessagesView(CMainFrame& frame)
{
    return frame.findChild<CClientMessagesView*>(QStringLiteral("ClientMessagesView"));
}

CStatusPanes* CFrameFixture::Panes(CMainFrame& frame)
{
    return frame.findChild<CStatusPanes*>(QStringLiteral("StatusPanes"));
}

CParametersBar* CFrameFixture::Parameters()
{
    return m_pFrame->findChild<CParametersBar*>(QStringLiteral("ParametersBar"));
}

// 300 ms is longer than the 200 ms refresh interval, which leaves room for a tick.
void CFrameFixture::RefreshStates()
{
    // Every state the refresh sets is also set after each command, so one tick is enough.
    PumpFor(300);
}
