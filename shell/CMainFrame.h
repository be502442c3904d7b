#pragma once

#include "service/IServiceRoutes.h"
#include "shell/CListCommands.h"
#include "shell/CMainTray.h"
#include "views/IUserRoutes.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class CBannerBar;
class CServerControl;
class CCommandSet;
class CResourceModule;
class CClientInfosView;
class CClientMessagesView;
class CClientsComView;
class CClientsListView;
class CParametersBar;
class CServerComView;
class CSettingsStore;
class CStatusPanes;
class QAbstractItemView;
class QPrinter;
class QTabWidget;
class QToolBar;

// The program's main window and the only link between the chat service and the views: it
// owns the server control, routes the service's events to the logs, and holds the bars,
// the tabbed layout and the commands that act on the window itself.
class CMainFrame : public QMainWindow, public IServiceRoutes, public IUserRoutes
{
    Q_OBJECT
public:
    enum class ELanguage
    {
        English,
        French
    };
    // The pages of the main tabs and of the Server tab's own tabs.
    enum EMainTab
    {
        ServerTab = 0,
        ClientsTab = 1
    };
    enum EServerTab
    {
        ClientsComTab = 0,
        ServerComTab = 1
    };

    explicit CMainFrame(CSettingsStore& settings, QWidget* pParent = nullptr);
    ~CMainFrame() override;

    // Routes of the chat service.
    void ShowServerEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                         const QByteArray& strText) override;
    void ShowClientEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                         const QByteArray& strText) override;
    void RefreshUsers(const UserSnapshots& vecUsers) override;

    // Routes of the views.
    const UserSnapshots* GetClientList() const override;
    void ShowUserDetails(const QString& strAddress, const QString& strPort, const QString& strCount,
                         std::time_t tConnect) override;
    void ShowUserMessages(const QByteArrayList& lstMessages) override;
    void ClearUserViews() override;
    void KickUser(const QByteArray& strName) override;
    void SendPrivateMessage(const QByteArray& strName, const QByteArray& strText) override;

    // Stops the server, asking first when clients are connected; false when the operator
    // declines.
    bool StopServer();
    bool IsRunning() const;
    CServerControl& Server() const { return *m_pServer; }
    CCommandSet& Commands() const { return *m_pCommands; }

    CMainTray& Tray() const { return *m_pTray; }
    QPrinter& Printer() const { return *m_pPrinter; }

    // The question StopServer asks; tests replace it.
    std::function<bool(int nClients)> m_fnConfirmStop;
    // The port and language message boxes; tests replace it.
    std::function<void(const QString&)> m_fnShowError;

signals:
    // The close sequence has run and the window accepted the close: the program ends, also
    // when the window was hidden in the notification area.
    void closed();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void ClearLogs();
    bool IsFrench() const { return m_eLanguage == ELanguage::French; }
    void OnStartServer();
    void OnStopServer();
    // The operator's choice of language: made current, saved, and every title rebuilt. A
    // French module that cannot be loaded is reported and English stays.
    void ChooseLanguage(ELanguage eLanguage);
    // Makes the language's module current and rebuilds the menus, the tray and the window
    // title from it; false (nothing changed) when French cannot be loaded.
    bool MakeCurrent(ELanguage eLanguage);
    void RetitleViews();
    void ReloadMenu();
    void BuildLayout();
    void BuildBars();
    void BuildMenus();
    void OnCommand(int nCommandId);
    void UpdateCommandStates();
    void OnTimer();
    void SetOnTop(bool bOnTop);
    // The list view that Save As and Print act on; null when the active view offers neither.
    QAbstractItemView* ActiveListView() const;
    // Makes the next (1) or previous (-1) pane of the Client's tab the active view.
    void ActivatePane(int nStep);

    CSettingsStore& m_settings;
    CMainTray* m_pTray; // a child of the window
    CCommandSet* m_pCommands;
    CParametersBar* m_pParameters = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QToolBar* m_pBanner = nullptr;
    CBannerBar* m_pBannerBar = nullptr;
    ELanguage m_eLanguage = ELanguage::English;
    std::unique_ptr<CResourceModule> m_pFrench; // registered while French is current
    CStatusPanes* m_pPanes = nullptr;
    QTabWidget* m_pMainTabs = nullptr;
    QTabWidget* m_pServerTabs = nullptr;
    CClientsComView* m_pClientsComView = nullptr;
    CServerComView* m_pServerComView = nullptr;
    CClientsListView* m_pClientsListView = nullptr;
    CClientInfosView* m_pClientInfosView = nullptr;
    CClientMessagesView* m_pClientMessagesView = nullptr;
    std::unique_ptr<CServerControl> m_pServer;
    mutable UserSnapshots m_vecUsers; // the registry as the views last asked for it
    bool m_bOnTop = false;
    CListCommands m_listCommands;
    QAbstractItemView* m_pActiveClientsView = nullptr; // last focused view of the Client's tab
    std::unique_ptr<QPrinter> m_pPrinter;              // the page set-up shared by every print
    QTimer m_timerClock;
    QTimer m_timerStates;
};
