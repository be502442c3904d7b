/*
 * Builds the main window of a chat server program and passes calls between the server control and
 * the views. The constructor creates the widgets first and then applies the saved settings to
 * them, an order that ChooseLanguage and restoreState depend on. Commands arrive in OnCommand,
 * which acts and then calls UpdateCommandStates; a 200 ms timer calls it as well, so the states
 * also follow changes that no command caused. Service events pass through the window's routes to
 * the log and user views, while kicks and private messages go the other way. Closing runs through
 * StopServer, which the operator can refuse.
 */
#include "shell/CMainFrame.h"

#include "platform/CResourceModule.h"
#include "platform/CSettingsStore.h"
#include "platform/LanguageModules.h"
#include "platform/ResourceIds.h"
#include "platform/TextFormat.h"
#include "platform/gui/CCommandSet.h"
#include "platform/gui/CIconLoader.h"
#include "platform/gui/CMenuBuilder.h"
#include "platform/gui/CToolbarResource.h"
#include "platform/gui/CWindowPlacement.h"
#include "shell/CBannerBar.h"
#include "shell/CLocalHostInfo.h"
#include "shell/COptionsDlg.h"
#include "shell/CParametersBar.h"
#include "shell/CSendMessageDlg.h"
#include "shell/CServerControl.h"
#include "shell/CSplashWnd.h"
#include "shell/CSplitterTracker.h"
#include "shell/CStatusPanes.h"
#include "views/CClientInfosView.h"
#include "views/CClientMessagesView.h"
#include "views/CClientsComView.h"
#include "views/CClientsListView.h"
#include "views/CServerComView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

namespace {

// Handed to the views as their icon loader as well as called here, so its signature must suit both
// uses.
QIcon Icon(int nId)
{
    return CIconLoader::Load(nId);
}

} // namespace

CMainFrame::CMainFrame(CSettingsStore& settings, QWidget* pParent)
    : QMainWindow(pParent), m_settings(settings), m_pTray(new CMainTray(*this)),
      m_pCommands(new CCommandSet(this)), m_pServer(std::make_unique<CServerControl>(this)),
      m_pPrinter(std::make_unique<QPrinter>())
{
    m_bOnTop = m_settings.GetInt(Setting::OnTop) != 0;
    // Stored as a number: 0 is French and any other value is English. ChooseLanguage writes 1 or 0
    // back, so the two places must agree.
    m_eLanguage =
        m_settings.GetInt(Setting::Language) != 0 ? ELanguage::English : ELanguage::French;
    setWindowTitle(CResourceModule::Default().String(IDS_APP_NAME));
    setWindowIcon(Icon(IDR_MAINFRAME));
    setMinimumSize(600, 400);
    // StopServer calls this only when at least one client is connected. Any answer other than Yes
    // keeps the server running.
    m_fnConfirmStop = [this](int nClients) {
        const QString strText =
            TextFormat::Fill(LoadString(IDS_STOP_QUESTION), {QString::number(nClients)});
        return QMessageBox::question(this, CResourceModule::Default().String(IDS_APP_NAME), strText,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    // Must be set before ChooseLanguage runs below, because a saved French that cannot be loaded
    // is reported through it.
    m_fnShowError = [this](const QString& strText) {
        QMessageBox::warning(this, CResourceModule::Default().String(IDS_APP_NAME), strText);
    };

    // The widgets, the menus and the status panes must all exist before ChooseLanguage: it
    // retitles the tabs and views, reloads the menus and refreshes the command states, which reach
    // into the bars and the panes.
    BuildLayout();
    BuildBars();
    BuildMenus();
    m_pPanes = new CStatusPanes(statusBar());
    m_pPanes->setObjectName(QStringLiteral("StatusPanes"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));

    // The default size first, so that a first run centres the window at its real size.
    resize(760, 540);
    CWindowPlacement::Restore(this, m_settings.GetBinary(Setting::WindowPos));
    ChooseLanguage(m_eLanguage);
    // restoreState can only place tool bars that already exist, so it comes after BuildBars.
    restoreState(m_settings.GetBinary(Setting::BarState));
    // The main window's state covers the tool bars only; the status bar's visibility is kept
    // beside it.
    if (m_settings.GetInt(Setting::StatusBarVisible) == 0)
        statusBar()->hide();

    m_pTray->SetTrayIcon(Icon(IDR_MAINFRAME));
    // Also when a saved French could not be loaded and the tray was not rebuilt.
    m_pTray->SetTrayTip(LoadString(IDS_APP_NAME));
    // MakeCurrent returns before it builds the tray menu when French is missing, so the menu is
    // built here for that case too.
    CMenuBuilder(*m_pCommands, CResourceModule::Current())
        .BuildPopup(m_pTray->TrayMenu(), IDR_TRAY_MENU, IDR_MENU_IMAGES);
    m_pTray->SetMinimizeToTray(m_settings.GetInt(Setting::MinimizeToTray) != 0);
    // The window is not visible yet, so this sets the flag without showing it.
    SetOnTop(m_bOnTop);

    connect(&m_timerClock, &QTimer::timeout, this, &CMainFrame::OnTimer);
    m_timerClock.start(1000);
    // Command and pane states follow the server, the registry and the histories.
    connect(&m_timerStates, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    m_timerStates.start(200);
    // The first ticks are 200 ms and one second away, so the states and the clock are brought up
    // to date here.
    UpdateCommandStates();
    m_pPanes->UpdateClock();
}

// The body runs before the members are destroyed and before the base class deletes the child
// widgets, so an event routed back during the shutdown still finds its log view.
CMainFrame::~CMainFrame()
{
    // Every client gets its closing message before the window and its logs go.
    m_pServer->Shutdown();
}

// Pages must be added in the order of EMainTab and EServerTab: other methods compare
// currentIndex() with those values, and RetitleViews uses them as tab positions.
void CMainFrame::BuildLayout()
{
    m_pMainTabs = new QTabWidget(this);
    m_pMainTabs->setObjectName(QStringLiteral("MainTabs"));
    m_pMainTabs->setTabPosition(QTabWidget::North);
    m_pServerTabs = new QTabWidget(m_pMainTabs);
    m_pServerTabs->setObjectName(QStringLiteral("ServerTabs"));
    m_pServerTabs->setTabPosition(QTabWidget::South);
    m_pClientsComView = new CClientsComView(m_settings, Icon, m_pServerTabs);
    m_pServerComView = new CServerComView(m_settings, Icon, m_pServerTabs);
    m_pClientsComView->setObjectName(QStringLiteral("ClientsComView"));
    m_pServerComView->setObjectName(QStringLiteral("ServerComView"));
    m_pServerTabs->addTab(m_pClientsComView, Icon(IDI_CLIENTS_COM_TAB),
                          LoadString(IDS_CLIENTS_COM_TAB));
    m_pServerTabs->addTab(m_pServerComView, Icon(IDI_SERVER_COM_TAB),
                          LoadString(IDS_SERVER_COM_TAB));
    m_pMainTabs->addTab(m_pServerTabs, Icon(IDI_SERVER_TAB), LoadString(IDS_SERVER_TAB));
    // A full log drops its oldest rows; the server log says so the first time.
    for (CLogView* pLog :
         {static_cast<CLogView*>(m_pClientsComView), static_cast<CLogView*>(m_pServerComView)}) {
        // Both logs are connected to the same handler, so rows dropped from the clients log are
        // also reported in the server log, with the row limit filled into the text.
        connect(&pLog->Model(), &CLogModel::rowsDropped, this, [this](int nMaxRows) {
            ShowServerEvent(std::time(nullptr), LoadWireString(IDS_SERVER_NAME), -1,
                            TextFormat::Fill(LoadWireString(IDS_LOG_ROWS_DROPPED),
                                             {QByteArray::number(nMaxRows)}));
        });
    }

    // Users list on the left, user details above the message history on the right.
    auto* pClients = new QSplitter(Qt::Horizontal, m_pMainTabs);
    m_pClientsListView = new CClientsListView(Icon, pClients);
    auto* pRight = new QSplitter(Qt::Vertical, pClients);
    m_pClientInfosView = new CClientInfosView(Icon, pRight);
    m_pClientMessagesView = new CClientMessagesView(m_settings, Icon, pRight);
    m_pClientsListView->setObjectName(QStringLiteral("ClientsListView"));
    m_pClientInfosView->setObjectName(QStringLiteral("ClientInfosView"));
    m_pClientMessagesView->setObjectName(QStringLiteral("ClientMessagesView"));
    // The list receives the window as its IUserRoutes, the interface for reading the users,
    // filling the other two views and kicking or messaging a user.
    m_pClientsListView->SetRoutes(this);
    // Starts as the users list and is later replaced only by one of the three panes of this tab,
    // so code that uses it after this point never finds it null.
    m_pActiveClientsView = m_pClientsListView;
    m_listCommands.AddView(m_pClientsComView, CListExport::LogFile);
    m_listCommands.AddView(m_pServerComView, CListExport::LogFile);
    m_listCommands.AddView(m_pClientsListView, CListExport::UsersFile);
    m_listCommands.AddView(m_pClientMessagesView, {});
    // The history names the user picked in the list, with the details view's summary.
    m_listCommands.SetHistoryView(m_pClientMessagesView, [this] {
        return CListCommands::SHistorySubject{m_pClientsListView->GetSelectedUserName(),
                                              m_pClientInfosView->GetUserDetailsText()};
    });
    // The Client's tab's active view is the one the operator last worked in.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* pNow) {
        // Focus may land on a child of a view, so the search climbs the parents. When none of the
        // three views is found, as with focus on a tool bar or with no focus at all, the last view
        // stays active and a command still applies to it.
        for (QWidget* p = pNow; p; p = p->parentWidget()) {
            if (p == m_pClientsListView || p == m_pClientInfosView || p == m_pClientMessagesView) {
                m_pActiveClientsView = static_cast<QAbstractItemView*>(p);
                return;
            }
        }
    });
    // The read-only details view takes no focus, so a click is what makes it active.
    m_pClientInfosView->viewport()->installEventFilter(this);
    // A cancelled dialog gives nullopt, which keeps it distinct from any text, even an empty one.
    m_pClientsListView->m_fnAskMessage = []() -> std::optional<QString> {
        CSendMessageDlg dialog;
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.GetMessageText();
    };
    pClients->setSizes({150, 600});
    // A list's own minimum would keep the one-row details taller than their 35 pixels.
    m_pClientInfosView->setMinimumHeight(1);
    pRight->setSizes({35, 400});
    // Only the second pane of each splitter gets a stretch factor, so extra width goes to the
    // right-hand side and extra height to the message history.
    pClients->setStretchFactor(1, 1);
    pRight->setStretchFactor(1, 1);
    m_pMainTabs->addTab(pClients, Icon(IDI_CLIENTS_TAB), LoadString(IDS_CLIENTS_TAB));
    setCentralWidget(m_pMainTabs);
}

// The order of adding sets the default layout: the banner has a row to itself, and the break puts
// the tool bar and the parameters bar in the row below. A saved bar state is applied over this
// later.
void CMainFrame::BuildBars()
{
    auto* pBanner = new CBannerBar(this);
    m_pBannerBar = pBanner;
    pBanner->SetText(windowTitle());
    pBanner->SetIcon(CIconLoader::Load(IDR_MAINFRAME));
    m_pBanner = new QToolBar(this);
    // saveState and restoreState identify a tool bar by its object name, so changing a name loses
    // the position saved for that bar.
    m_pBanner->setObjectName(QStringLiteral("Banner"));
    m_pBanner->setMovable(false);
    m_pBanner->setFloatable(false);
    // The window's context menu offers the toggle action of each tool bar; hiding this one keeps
    // the banner from being switched off there.
    m_pBanner->toggleViewAction()->setVisible(false);
    m_pBanner->addWidget(pBanner);
    addToolBar(Qt::TopToolBarArea, m_pBanner);
    addToolBarBreak(Qt::TopToolBarArea);

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("MainToolBar"));
    m_pToolBar->setWindowTitle(LoadString(IDS_TOOLBAR_TITLE));
    m_pToolBar->setIconSize(QSize(16, 16));
    // The buttons are built on the same command set as the menus, so one change of state in
    // UpdateCommandStates serves both.
    CToolbarResource::BuildToolBar(m_pToolBar, IDR_MAINFRAME, *m_pCommands,
                                   CResourceModule::Current());
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    m_pParameters = new CParametersBar(m_settings, this);
    m_pParameters->setWindowTitle(LoadString(IDS_PARAMETERS_TITLE));
    addToolBar(Qt::TopToolBarArea, m_pParameters);
}

void CMainFrame::BuildMenus()
{
    m_pCommands->LoadAccelerators(CResourceModule::Current(), IDR_MAINFRAME);
    ReloadMenu();
    // Read after ReloadMenu, so that any command added while the menu is built is included.
    const std::vector<QAction*> vecActions = m_pCommands->Actions();
    addActions(QList<QAction*>(vecActions.begin(), vecActions.end())); // their keys work anywhere
    // Done once: later language changes rebuild the menus from the same command set, and
    // UpdateCommandStates sets the marks.
    for (int nId : {ID_VIEW_PARAMETERS, ID_ON_TOP, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR,
                    ID_LANGUAGE_ENGLISH, ID_LANGUAGE_FRENCH})
        m_pCommands->Action(nId)->setCheckable(true);
    connect(m_pCommands, &CCommandSet::commandTriggered, this, &CMainFrame::OnCommand,
            Qt::UniqueConnection);
}

// Triggering a checkable action flips its own mark, whatever the command then does. The refresh at
// the end sets the marks from the real state: choosing English while English is current would
// otherwise leave it unchecked.
void CMainFrame::OnCommand(int nCommandId)
{
    switch (nCommandId) {
    case ID_START_SERVER:
        OnStartServer();
        break;
    case ID_STOP_SERVER:
        OnStopServer();
        break;
    case ID_VIEW_PARAMETERS:
        m_pParameters->setVisible(!m_pParameters->isVisible());
        break;
    case ID_VIEW_TOOLBAR:
        m_pToolBar->setVisible(!m_pToolBar->isVisible());
        break;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(!statusBar()->isVisible());
        break;
    case ID_ON_TOP:
        SetOnTop(!m_bOnTop);
        break;
    case ID_LANGUAGE_ENGLISH:
        ChooseLanguage(ELanguage::English);
        break;
    case ID_LANGUAGE_FRENCH:
        ChooseLanguage(ELanguage::French);
        break;
    case ID_TRAY_SHOW:
        m_pTray->RestoreFromTray();
        break;
    case ID_APP_EXIT:
        // Goes through closeEvent, so the stop question and the saving of settings apply here too,
        // and the close can be refused.
        close();
        break;
    case ID_VIEW_LOCAL_IPS: {
        // A new object for each use, so the addresses are looked up again every time the list is
        // opened.
        const CLocalHostInfo host;
        QMessageBox::information(
            this, CResourceModule::Default().String(IDS_APP_NAME),
            CLocalHostInfo::FormatList(LoadString(IDS_LOCAL_IPS), host.Addresses()));
        break;
    }
    case ID_PREFERENCES: {
        COptionsDlg dialog(m_settings, this);
        dialog.exec();
        break;
    }
    case ID_FILE_SAVE_AS:
        // Null while the user details view is active; the command then does nothing.
        if (QAbstractItemView* pView = ActiveListView())
            m_listCommands.SaveAs(pView, this);
        break;
    case ID_FILE_PRINT:
        if (QAbstractItemView* pView = ActiveListView())
            m_listCommands.Print(pView, *m_pPrinter, this);
        break;
    case ID_WINDOW_SPLIT:
        // The bar of the splitter that holds the active view: the users list's is the outer
        // one, the details' and the history's the inner one.
        if (m_pMainTabs->currentIndex() == ClientsTab)
            CSplitterTracker::Track(qobject_cast<QSplitter*>(m_pActiveClientsView->parentWidget()));
        break;
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
        ActivatePane(nCommandId == ID_NEXT_PANE ? 1 : -1);
        break;
    case ID_APP_ABOUT:
        CSplashWnd::DisplaySplash(CSplashWnd::kAboutMs);
        break;
    case ID_FILE_PRINT_SETUP: {
        CListPrinter::PageSetup(*m_pPrinter, this);
        break;
    }
    default:
        break;
    }
    UpdateCommandStates();
}

// Works everything out from the server, the bars and the tabs instead of tracking changes, so
// extra calls are harmless and a missed one is made up by the next timer tick.
void CMainFrame::UpdateCommandStates()
{
    const bool bRunning = IsRunning();
    m_pCommands->Action(ID_START_SERVER)->setEnabled(!bRunning);
    m_pCommands->Action(ID_STOP_SERVER)->setEnabled(bRunning);
    m_pCommands->Action(ID_VIEW_PARAMETERS)->setChecked(m_pParameters->isVisible());
    m_pCommands->Action(ID_VIEW_TOOLBAR)->setChecked(m_pToolBar->isVisible());
    m_pCommands->Action(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisible());
    m_pCommands->Action(ID_ON_TOP)->setChecked(m_bOnTop);
    m_pCommands->Action(ID_LANGUAGE_ENGLISH)->setChecked(!IsFrench());
    m_pCommands->Action(ID_LANGUAGE_FRENCH)->setChecked(IsFrench());
    m_pCommands->Action(ID_LANGUAGE_FRENCH)->setEnabled(LanguageModules::IsFrenchAvailable());
    m_pCommands->Action(ID_WINDOW_SPLIT)->setEnabled(m_pMainTabs->currentIndex() == ClientsTab);
    // The cast gives null both for a null view and for one that is not an IListSource, and either
    // case disables Save As and Print.
    const auto* pList = dynamic_cast<const IListSource*>(ActiveListView());
    const bool bHasRows = pList && pList->HasRows();
    m_pCommands->Action(ID_FILE_SAVE_AS)->setEnabled(bHasRows);
    m_pCommands->Action(ID_FILE_PRINT)->setEnabled(bHasRows);
    // A stopped server is not asked for its counts; default ones are shown instead.
    const CServerControl::SCounts counts =
        bRunning ? m_pServer->Counts() : CServerControl::SCounts();
    m_pPanes->Update(bRunning, counts.m_nClients, counts.m_nMessages);
}

// Reading the setting again each second lets a changed preference take effect without the options
// dialog having to notify the tray.
void CMainFrame::OnTimer()
{
    m_pPanes->UpdateClock();
    m_pTray->SetMinimizeToTray(m_settings.GetInt(Setting::MinimizeToTray) != 0);
}

// Steps through the panes in the array's order and wraps at both ends.
void CMainFrame::ActivatePane(int nStep)
{
    // Only the Client's tab is split into panes.
    if (m_pMainTabs->currentIndex() != ClientsTab)
        return;
    QAbstractItemView* arrPanes[] = {m_pClientsListView, m_pClientInfosView, m_pClientMessagesView};
    constexpr int nPanes = std::size(arrPanes);
    const int nAt =
        static_cast<int>(std::find(std::begin(arrPanes), std::end(arrPanes), m_pActiveClientsView) -
                         std::begin(arrPanes));
    // Adding nPanes keeps the left side from going negative, where % would give a negative index.
    // From the first pane, a step of -1 gives (0 - 1 + 3) % 3 = 2, the last one; from the last, a
    // step of 1 gives (2 + 1 + 3) % 3 = 0.
    m_pActiveClientsView = arrPanes[(nAt + nStep + nPanes) % nPanes];
    // The active view is assigned above and not left to the focus handler, because the details
    // view takes no focus and would never be reported there.
    m_pActiveClientsView->setFocus(Qt::ShortcutFocusReason);
}

// On the Server tab the answer is the log page in front; on the Client's tab it is the last active
// pane, which need not hold the focus now.
QAbstractItemView* CMainFrame::ActiveListView() const
{
    if (m_pMainTabs->currentIndex() == ServerTab)
        return m_pServerTabs->currentWidget() == m_pServerComView
                   ? static_cast<QAbstractItemView*>(m_pServerComView)
                   : static_cast<QAbstractItemView*>(m_pClientsComView);
    // The user details view offers neither command.
    return m_pActiveClientsView == m_pClientInfosView ? nullptr : m_pActiveClientsView;
}

void CMainFrame::SetOnTop(bool bOnTop)
{
    m_bOnTop = bOnTop;
    // Read before the flag changes, since that change hides the window and the old visibility
    // would be lost.
    const bool bVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, bOnTop);
    if (bVisible)
        show(); // changing the flag hides the window
}

// Runs at start-up with the saved language and again for each menu choice. After a failed load the
// views need no new titles: a French module already held would have been reused, so a failure
// means that English was current. The failure also saves English, replacing the stored French.
void CMainFrame::ChooseLanguage(ELanguage eLanguage)
{
    if (!MakeCurrent(eLanguage)) {
        m_fnShowError(LoadString(IDS_FRENCH_MISSING));
        eLanguage = ELanguage::English;
    } else {
        RetitleViews();
    }
    m_eLanguage = eLanguage;
    m_settings.WriteInt(Setting::Language, eLanguage == ELanguage::English ? 1 : 0);
    UpdateCommandStates();
}

// The steps depend on their order: get the module, switch the server over to it, release the old
// one, then rebuild the texts that are read from the current module.
bool CMainFrame::MakeCurrent(ELanguage eLanguage)
{
    std::unique_ptr<CResourceModule> pFrench;
    if (eLanguage == ELanguage::French) {
        // A French module already held is moved out and reused, so choosing French twice does not
        // load it again. The member is empty from here until the module is moved back below.
        pFrench = m_pFrench ? std::move(m_pFrench) : LanguageModules::LoadFrench();
        if (!pFrench)
            return false;
    }
    // The service thread reads the strings too: it takes the new module between two turns,
    // and only then may the old one go.
    m_pServer->SetModule(pFrench ? pFrench.get() : &CResourceModule::Default());
    m_pFrench = std::move(pFrench); // English releases the French module here
    ReloadMenu();
    statusBar()->showMessage(LoadString(IDS_READY));
    setWindowTitle(LoadString(IDS_APP_NAME));
    m_pTray->SetTrayTip(LoadString(IDS_APP_NAME));
    CMenuBuilder(*m_pCommands, CResourceModule::Current())
        .BuildPopup(m_pTray->TrayMenu(), IDR_TRAY_MENU, IDR_MENU_IMAGES);
    return true;
}

// The prompts are loaded before the menu bar is built, and both come from the current module, so a
// language switch must be complete before this is called.
void CMainFrame::ReloadMenu()
{
    m_pCommands->LoadPrompts(CResourceModule::Current());
    CMenuBuilder(*m_pCommands, CResourceModule::Current())
        .BuildMenuBar(menuBar(), IDR_MAINFRAME, IDR_MENU_IMAGES);
    // States are fresh whenever a menu opens, not only on the refresh timer.
    for (QAction* pAction : menuBar()->actions()) {
        if (QMenu* pMenu = pAction->menu())
            connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
}

// Covers the texts that MakeCurrent leaves alone. closeEvent calls MakeCurrent without this step,
// as the window is about to go.
void CMainFrame::RetitleViews()
{
    m_pMainTabs->setTabText(ServerTab, LoadString(IDS_SERVER_TAB));
    m_pMainTabs->setTabText(ClientsTab, LoadString(IDS_CLIENTS_TAB));
    m_pServerTabs->setTabText(ClientsComTab, LoadString(IDS_CLIENTS_COM_TAB));
    m_pServerTabs->setTabText(ServerComTab, LoadString(IDS_SERVER_COM_TAB));
    m_pClientsComView->ReloadTitles();
    m_pServerComView->ReloadTitles();
    m_pClientsListView->ReloadTitles();
    m_pClientInfosView->ReloadTitles();
    m_pClientMessagesView->ReloadTitles();
    m_pBannerBar->SetText(LoadString(IDS_APP_NAME));
}

// The port, the client limit and the listen addresses are all checked before ClearLogs, so a start
// refused for bad input keeps the logs of the previous run.
void CMainFrame::OnStartServer()
{
    const unsigned nPort = m_pParameters->GetPort();
    if (!CChatService::IsValidPort(nPort)) {
        m_fnShowError(CChatService::InvalidPortText());
        return;
    }
    if (!m_pParameters->IsLimitValid()) {
        m_fnShowError(
            TextFormat::Fill(LoadString(IDS_INVALID_MAX_CLIENTS),
                             {QStringLiteral("1"), QString::number(CParametersBar::kMaxClients)}));
        return;
    }
    // A mistyped address must not leave the server listening on every interface instead.
    QString strBad;
    const std::optional<QList<QHostAddress>> lstListen =
        CChatService::ListenAddresses(m_settings, strBad);
    if (!lstListen) {
        m_fnShowError(TextFormat::Fill(LoadString(IDS_INVALID_LISTEN_ADDRESS), {strBad}));
        return;
    }
    ClearLogs();
    // A port that cannot be listened on logs the stopped line and leaves the server stopped.
    if (m_pServer->Start(static_cast<int>(nPort), m_pParameters->GetMaxClients(),
                         CChatService::MakeLimits(m_settings),
                         *lstListen) == CChatService::EStart::Started)
        m_pParameters->SetBusy(true);
    UpdateCommandStates();
}

void CMainFrame::OnStopServer()
{
    // When the operator declines, the server goes on running and the parameters bar stays busy.
    if (StopServer())
        m_pParameters->SetBusy(false);
    UpdateCommandStates();
}

// Also true when the server was not running, so closeEvent can treat false purely as a refusal.
bool CMainFrame::StopServer()
{
    if (!IsRunning())
        return true;
    const int nClients = m_pServer->Counts().m_nClients;
    // With no clients the first test fails and the server stops without a question.
    if (nClients > 0 && !m_fnConfirmStop(nClients))
        return false;
    m_pServer->Stop();
    return true;
}

void CMainFrame::ClearLogs()
{
    m_pServerComView->DeleteAllItems();
    m_pClientsComView->DeleteAllItems();
}

void CMainFrame::ShowServerEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                                 const QByteArray& strText)
{
    m_pServerComView->AddEntry(SLogEntry::Make(tTime, strName, nIcon, strText));
}

void CMainFrame::ShowClientEvent(std::time_t tTime, const QByteArray& strName, int nIcon,
                                 const QByteArray& strText)
{
    m_pClientsComView->AddEntry(SLogEntry::Make(tTime, strName, nIcon, strText));
}

void CMainFrame::RefreshUsers(const UserSnapshots& vecUsers)
{
    m_pClientsListView->RefreshUsers(vecUsers);
}

void CMainFrame::ShowUserDetails(const QString& strAddress, const QString& strPort,
                                 const QString& strCount, std::time_t tConnect)
{
    m_pClientInfosView->ShowUserDetails(strAddress, strPort, strCount, tConnect);
}

void CMainFrame::ShowUserMessages(const QByteArrayList& lstMessages)
{
    m_pClientMessagesView->ShowUserMessages(lstMessages);
}

void CMainFrame::ClearUserViews()
{
    m_pClientInfosView->DeleteAllItems();
    m_pClientMessagesView->DeleteAllItems();
}

// Null means that the server is stopped or has no users. Otherwise the pointer leads to
// m_vecUsers, which the next call overwrites, so a caller must not keep it.
const UserSnapshots* CMainFrame::GetClientList() const
{
    if (!IsRunning())
        return nullptr;
    m_vecUsers = m_pServer->Users();
    return m_vecUsers.empty() ? nullptr : &m_vecUsers;
}

void CMainFrame::KickUser(const QByteArray& strName)
{
    m_pServer->KickClient(strName);
}

void CMainFrame::SendPrivateMessage(const QByteArray& strName, const QByteArray& strText)
{
    m_pServer->SendPrivate(strName, strText);
}

bool CMainFrame::IsRunning() const
{
    return m_pServer->IsRunning();
}

// Mouse presses reach an item view through its viewport, so that is the object compared. The event
// is passed on to the base class and the click still has its normal effect.
bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonPress && pWatched == m_pClientInfosView->viewport())
        m_pActiveClientsView = m_pClientInfosView;
    return QMainWindow::eventFilter(pWatched, pEvent);
}

// Nothing is saved or torn down until StopServer agrees; a refusal leaves the window, the language
// and the timers as they were.
void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    if (!StopServer()) {
        pEvent->ignore();
        return;
    }
    m_timerClock.stop();
    // The saved choice stays; only the module goes.
    MakeCurrent(ELanguage::English);
    m_settings.WriteBinary(Setting::WindowPos, m_pTray->ShownPlacement().ToBytes());
    m_settings.WriteBinary(Setting::BarState, saveState());
    // isHidden() is true only for a bar that was itself hidden. With the window in the
    // notification area isVisible() would be false for a bar that is switched on, and it would be
    // saved as hidden.
    m_settings.WriteInt(Setting::StatusBarVisible, statusBar()->isHidden() ? 0 : 1);
    m_settings.WriteInt(Setting::OnTop, m_bOnTop ? 1 : 0);
    // Exit can be chosen from the tray menu while the icon is still showing.
    m_pTray->RemoveTrayIcon();
    pEvent->accept();
    // Emitted last, once the settings are written, because the receiver may end the program.
    emit closed();
}
