#include "views/CClientsListView.h"

#include "platform/CResourceModule.h"
#include "platform/CodePage.h"
#include "platform/ResourceIds.h"
#include "platform/TextFormat.h"
#include "platform/gui/CCommandSet.h"
#include "platform/gui/CMenuBuilder.h"
#include "views/IUserRoutes.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>

CClientsListView::CClientsListView(const IconProvider& fnIcons, QWidget* pParent)
    : CReportView(IDS_CLIENTS_TAB, IDS_EMPTY_CLIENTS, pParent),
      m_pModel(new CClientsListModel(this)), m_pCommands(new CCommandSet(this))
{
    // A click on the heading reverses the order.
    SetUpReport(m_pModel, fnIcons, {&kBuiltInWidth, 1}, {.m_bClickableHeader = true});
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { OnHeaderClicked(); });

    connect(m_pCommands, &CCommandSet::commandTriggered, this, &CClientsListView::OnCommand);

    m_fnConfirmKick = [this](const QString& strQuestion) {
        return QMessageBox::warning(this, CResourceModule::Default().String(IDS_APP_NAME),
                                    strQuestion, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    };
    m_fnPopupMenu = [](QMenu& menu, const QPoint& ptGlobal) { menu.exec(ptGlobal); };
}

CClientsListView::~CClientsListView() = default;

void CClientsListView::RefreshUsers(const UserSnapshots& vecUsers)
{
    const int nSelected = SelectedRow();
    m_pModel->Reset(vecUsers, m_bSortAscending);
    if (m_pRoutes)
        m_pRoutes->ClearUserViews();
    // By position, not by name: after someone above it joined or left, the row at the same
    // index belongs to another user, and that user is shown.
    if (nSelected >= 0 && nSelected < m_pModel->rowCount()) {
        selectionModel()->setCurrentIndex(m_pModel->index(nSelected, 0),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
        ShowSelectedUser(vecUsers);
    }
    viewport()->update();
}

QByteArray CClientsListView::GetSelectedUserName() const
{
    return m_pModel->Name(SelectedRow());
}

int CClientsListView::SelectedRow() const
{
    const QModelIndexList lstRows = selectionModel()->selectedRows();
    if (lstRows.isEmpty())
        return -1;
    int nRow = lstRows.front().row();
    for (const QModelIndex& index : lstRows)
        nRow = std::min(nRow, index.row());
    return nRow;
}

void CClientsListView::ShowSelectedUser()
{
    if (m_pModel->rowCount() == 0 || !m_pRoutes)
        return;
    // The registry is read at this moment, so what is shown is as fresh as the click.
    if (const UserSnapshots* pUsers = m_pRoutes->GetClientList())
        ShowSelectedUser(*pUsers);
}

void CClientsListView::ShowSelectedUser(const UserSnapshots& vecUsers)
{
    if (m_pModel->rowCount() == 0 || !m_pRoutes)
        return;
    const QByteArray strName = GetSelectedUserName();
    if (strName.isEmpty())
        return;
    for (const SUserSnapshot& user : vecUsers) {
        if (user.m_strName != strName)
            continue;
        m_pRoutes->ShowUserDetails(CodePage::ToUnicode(user.m_strAddress),
                                   QString::number(user.m_nPort),
                                   QString::number(user.m_nMessageCount), user.m_tConnect);
        m_pRoutes->ShowUserMessages(user.m_lstMessages);
        return;
    }
}

void CClientsListView::OnHeaderClicked()
{
    m_bSortAscending = !m_bSortAscending;
    // With the server stopped or nobody connected only the direction changes; the next
    // refresh uses it.
    if (!m_pRoutes)
        return;
    if (const UserSnapshots* pUsers = m_pRoutes->GetClientList())
        RefreshUsers(*pUsers);
}

void CClientsListView::OnContextMenu(const QPoint& ptGlobal)
{
    const int nSelected = SelectedRow();
    if (m_pModel->rowCount() == 0 || nSelected < 0)
        return;
    const QRect rectRow = visualRect(m_pModel->index(nSelected, 0));
    if (!rectRow.contains(viewport()->mapFromGlobal(ptGlobal)))
        return;
    // Loaded anew each time, so it is always in the current language.
    QMenu menu(window());
    if (!CMenuBuilder(*m_pCommands, CResourceModule::Current())
             .BuildPopup(&menu, IDR_USER_MENU, IDR_USER_IMAGES))
        return;
    for (QAction* pAction : menu.actions())
        pAction->setEnabled(true);
    if (m_fnPopupMenu)
        m_fnPopupMenu(menu, ptGlobal);
}

void CClientsListView::OnSendPrivateMessage()
{
    const QByteArray strName = GetSelectedUserName();
    if (strName.isEmpty() || !m_fnAskMessage)
        return;
    // The text goes on exactly as typed, an empty one too.
    const std::optional<QString> strText = m_fnAskMessage();
    if (strText && m_pRoutes)
        m_pRoutes->SendPrivateMessage(strName, CodePage::FromUnicode(*strText));
}

void CClientsListView::OnKickUser()
{
    const QByteArray strName = GetSelectedUserName();
    if (strName.isEmpty())
        return;
    const QString strQuestion =
        TextFormat::Fill(LoadString(IDS_KICK_QUESTION), {CodePage::ToUnicode(strName)});
    if (m_fnConfirmKick && m_fnConfirmKick(strQuestion) && m_pRoutes)
        m_pRoutes->KickUser(strName);
}

void CClientsListView::OnCommand(int nCommandId)
{
    if (nCommandId == ID_SEND_PRIVATE)
        OnSendPrivateMessage();
    else if (nCommandId == ID_KICK_USER)
        OnKickUser();
}

void CClientsListView::mousePressEvent(QMouseEvent* pEvent)
{
    QTableView::mousePressEvent(pEvent);
    // A press on no row clears the selection, with either button.
    if (!indexAt(pEvent->position().toPoint()).isValid())
        clearSelection();
    // Only a left click shows the user; a right click merely selects the row.
    if (pEvent->button() == Qt::LeftButton)
        ShowSelectedUser();
}

void CClientsListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    // A request from the keyboard has no pointer inside a row and opens nothing.
    if (pEvent->reason() != QContextMenuEvent::Keyboard)
        OnContextMenu(pEvent->globalPos());
    pEvent->accept();
}
