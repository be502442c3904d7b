#pragma once

#include "platform/CSettingsStore.h"
#include "shell/CMainFrame.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class CClientInfosView;
class CClientMessagesView;
class CCommandSet;
class CClientsListView;
class CClientsComView;
class CParametersBar;
class CServerComView;
class CStatusPanes;
class QTabWidget;
class QAction;

// A main window over its own settings file, for the tests of the window. The stop question
// is answered with m_bAnswer and each count it is asked with is kept; the errors the frame
// reports through m_fnShowError are kept in m_vecErrors instead of a message box.
class CFrameFixture : public ::testing::Test
{
public:
    // The parts of a window, found by object name as the window names them.
    static QTabWidget* Tabs(CMainFrame& frame);
    static QTabWidget* ServerTabs(CMainFrame& frame);
    static CServerComView* ServerLogView(CMainFrame& frame);
    static CClientsComView* ClientsLogView(CMainFrame& frame);
    static CClientMessagesView* ClientMessagesView(CMainFrame& frame);
    static CStatusPanes* Panes(CMainFrame& frame);

protected:
    void TearDown() override;

    // The settings store over the test's own file, opened again after DestroyFrame.
    void OpenStore();
    // Creates the store (if needed) and a shown frame. With bHookErrors off the frame keeps
    // its own message box for errors.
    void OpenFrame(bool bHookErrors = true);
    // Destroys the frame, then the store, so that everything reaches the file.
    void DestroyFrame();
    // Closes the window as the operator does, then destroys it and opens a new one; the close
    // must be accepted.
    void CloseAndReopen();

    CMainFrame& Frame() { return *m_pFrame; }
    CSettingsStore& Settings() { return *m_pSettings; }
    // The window's command set and one of its commands.
    CCommandSet& Commands();
    QAction* Command(int nId);
    // The views of the Client's tab, found by object name as the window names them.
    CClientsListView* ClientsListView();
    CClientInfosView* ClientInfosView();
    CClientMessagesView* ClientMessagesView() { return ClientMessagesView(Frame()); }
    // The other parts of the fixture's window, found the same way.
    QTabWidget* Tabs() { return Tabs(Frame()); }
    QTabWidget* ServerTabs() { return ServerTabs(Frame()); }
    CServerComView* ServerLogView() { return ServerLogView(Frame()); }
    CClientsComView* ClientsLogView() { return ClientsLogView(Frame()); }
    CStatusPanes* Panes() { return Panes(Frame()); }
    CParametersBar* Parameters();
    // Lets the frame's periodic refresh of command and pane states (every 200 ms) run.
    void RefreshStates();

    QTemporaryDir m_dir;
    std::unique_ptr<CSettingsStore> m_pSettings;
    std::unique_ptr<CMainFrame> m_pFrame;
    bool m_bAnswer = true;
    std::vector<int> m_vecAsked;
    std::vector<QString> m_vecErrors;
};
